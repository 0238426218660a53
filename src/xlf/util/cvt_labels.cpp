// The label-position table: where each CAD object type's name stands in the name list of the
// created-object reports.
#include "xlf_cvt.h"

namespace {

struct Position {
    int type, position;
};

const Position kPositions[] = {
    {2, 0},   {3, 1},   {5, 2},   {6, 3},   {7, 4},    {8, 5},    {9, 6},   {10, 7},  {11, 8},
    {12, 38}, {15, 9},  {16, 10}, {17, 11}, {18, 12},  {19, 13},  {20, 14}, {21, 15}, {22, 16},
    {23, 17}, {24, 18}, {25, 19}, {26, 20}, {27, 21},  {28, 22},  {29, 23}, {43, 24}, {45, 25},
    {46, 26}, {53, 27}, {55, 28}, {60, 29}, {61, 30},  {62, 31},  {63, 32}, {64, 33}, {65, 34},
    {66, 39}, {70, 35}, {71, 36}, {72, 37}, {196, 40}, {205, 41},
};

struct Table {
    int entries[256];
    Table()
    {
        for (int &e : entries) e = -1;
        for (const Position &p : kPositions) entries[p.type] = p.position;
    }
};

Table table;

} // namespace

extern "C" int *get_olab_pos(void) { return table.entries; }
