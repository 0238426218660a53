// Layers and invisibility of a read file: the layer assignments renumbered to indexes 0..255,
// the invisible styled items and assignments collected, and the layer of each imported item.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geo_links.h"
#include "pd_layers.h"
#include "pd_present.h"
#include "wfi_types.h"
#include "xlfui_menu.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

std::unordered_set<const Instance *> invisible_styled;
std::unordered_set<const Instance *> invisible_layers;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The layer number of a name with a digit run: the run read as a number, 0 replaced by the
// default, numbers above 256 folded into 1..256. The run is read modulo 256 with a flag for
// "above 256", so a run of any length folds as its true value would.
int layer_number_of_run(const char *run, int zero_default)
{
    int value = 0, residue = 0;
    bool large = false;
    for (; is_digit(*run); ++run) {
        int d = *run - '0';
        residue = (residue * 10 + d) % 256;
        if (!large) {
            value = value * 10 + d;
            if (value > 256) large = true;
        }
    }
    if (large) return ((residue + 255) % 256) + 1;
    return value == 0 ? zero_default : value;
}

// The layer index told by an assignment's description, or -1.
int described_index(Instance *assignment)
{
    const char *text = assignment->string("description");
    int index = -1;
    if (!text || sscanf(text, "ZQ Layer %d", &index) != 1) return -1;
    return index;
}

// The index of the first layer assignment that holds the item, hiding it in the current part's
// mask when the assignment is invisible; -1 when none holds it.
int own_layer(Instance *item)
{
    Instance *assignment = pd_layer_assignment_of(item);
    if (!assignment) return -1;
    int index = described_index(assignment);
    if (index >= 0) hide_layer_in_mask(assignment, index);
    return index;
}

// The layer of the item or of its first styled item.
int item_or_styled_layer(Instance *item)
{
    int index = own_layer(item);
    if (index >= 0) return index;
    std::vector<Instance *> styled = pd_styled_items_of(item, PD_STYLED_ANY);
    return styled.empty() ? -1 : own_layer(styled.front());
}

// The layer of a geometric set that holds the item.
int set_layer(Instance *item)
{
    for (Instance *set : pd_sets_of(item)) {
        int index = item_or_styled_layer(set);
        if (index >= 0) return index;
    }
    return -1;
}

// The layer that holds every face of a shell, or -1.
int faces_layer(Instance *shell)
{
    if (!shell->isa("connected_face_set")) return -1;
    Aggregate faces = shell->aggregate("cfs_faces");
    int index = -1;
    for (size_t k = 0; k < faces.size(); ++k) {
        int f = item_or_styled_layer(faces.ref_at(k));
        if (f < 0 || (index >= 0 && f != index)) return -1;
        index = f;
    }
    return index;
}

} // namespace

bool pd_is_invisible_styled_item(const Instance *styled)
{
    return invisible_styled.count(styled) != 0;
}

extern "C" int compare_layer_names(const char *a, const char *b)
{
    bool da = is_digit(a[0]), db = is_digit(b[0]);
    if (da != db) return da ? -1 : 1;
    return strcmp(a, b);
}

extern "C" void renumber_presentation_layers(void)
{
    pd_forget_holders();
    invisible_styled.clear();
    invisible_layers.clear();
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return;
    int zero_default = 1;
    xlfui_getIntegerField_num("ZERO_LAYER_DEFAULT", &zero_default);

    std::vector<Instance *> assignments;
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (Instance *a : design->instances_of("presentation_layer_assignment")) {
        const char *name = a->string("name");
        std::string text = name ? name : "";
        const char *digit = name;
        while (digit && *digit && !is_digit(*digit)) ++digit;
        if (digit && *digit) {
            int v = layer_number_of_run(digit, zero_default);
            text = v == 0 ? "" : std::to_string(v);
            a->set_string("name", text.c_str());
        }
        assignments.push_back(a);
        if (seen.insert(text).second) names.push_back(text);
    }
    std::sort(names.begin(), names.end(), [](const std::string &x, const std::string &y) {
        return compare_layer_names(x.c_str(), y.c_str()) < 0;
    });

    std::unordered_map<std::string, int> index_of;
    bool taken[256] = {};
    for (const std::string &n : names) {
        bool number = !n.empty() && n.size() <= 3 &&
                      std::all_of(n.begin(), n.end(), [](char c) { return is_digit(c); });
        int k = number ? atoi(n.c_str()) : 0;
        if (k >= 1 && k <= 256 && !taken[k - 1]) {
            taken[k - 1] = true;
            index_of[n] = k - 1;
        }
    }
    for (const std::string &n : names) {
        if (index_of.count(n)) continue;
        int free_index = 255;
        for (int i = 0; i < 255; ++i)
            if (!taken[i]) {
                free_index = i;
                break;
            }
        taken[free_index] = true;
        index_of[n] = free_index;
    }
    for (Instance *a : assignments) {
        const char *name = a->string("name");
        char description[32];
        snprintf(description, sizeof description, "ZQ Layer %3d", index_of[name ? name : ""]);
        a->set_string("description", description);
    }
}

extern "C" void import_layers_and_visibility(void)
{
    pd_forget_holders();
    invisible_styled.clear();
    invisible_layers.clear();
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return;
    for (Instance *inv : design->instances_of("invisibility")) {
        Aggregate items = inv->aggregate("invisible_items");
        for (size_t k = 0; k < items.size(); ++k) {
            Instance *x = items.ref_at(k);
            if (!x) continue;
            if (x->isa("styled_item"))
                invisible_styled.insert(x);
            else if (x->isa("presentation_layer_assignment"))
                invisible_layers.insert(x);
        }
    }
}

extern "C" int find_item_layer_number(Instance *item, int *layer_index)
{
    if (!item || !layer_index) return 0;
    int index = item_or_styled_layer(item);
    if (index < 0) index = set_layer(item);
    if (index < 0) index = faces_layer(item);
    if (index < 0) return 0;
    *layer_index = index;
    return 1;
}

extern "C" void hide_layer_in_mask(Instance *assignment, int layer_index)
{
    if (!invisible_layers.count(assignment) || layer_index < 0 || layer_index > 255) return;
    int part = geo_current_part();
    WFI_ENTITY *header = nullptr;
    if (wfi135(part, WFI_TYPE_PART_HEADER, &header) != 0 || !header) {
        if (wfi200(WFI_TYPE_PART_HEADER, &header) != 0 || !header) return;
        if (wfi115(part, header) != 0) return;
    }
    WFI_LAYER_MASK *mask = nullptr;
    if (wfi_element<22>(header, 1, &mask) != 0 || !mask) {
        void *element = nullptr;
        if (wfi_create_record_of_type(header, WFI_DESC(22), &element) != 0 || !element) return;
        mask = static_cast<WFI_LAYER_MASK *>(element);
        for (uint16_t &w : mask->words) w = 0xffff;
    }
    mask->words[layer_index / 16] &= (uint16_t) ~(1u << (layer_index % 16));
}
