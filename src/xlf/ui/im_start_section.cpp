// The start section of an exchange file: read from the file START_FILE_NAME names into the
// list ENTER_START_SECTION in pieces of at most 72 characters, shown on the display window, and
// the date field filled with the local time.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "frame_actions.h"
#include "frame_console.h"
#include "im_actions.h"
#include "im_internal.h"
#include "ui_clocale.h"

namespace {

enum { PIECE = 72 };

bool alnum_ascii(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A piece that opens with the letter, holds the letter and four blanks, and has a letter or
// digit as its eighth character: the sequence part of a record of that section.
bool section_tail(const std::string &piece, char letter)
{
    const char mark[] = {letter, ' ', ' ', ' ', ' ', '\0'};
    return piece.size() >= 8 && piece[0] == letter && piece.find(mark) != std::string::npos &&
           alnum_ascii(piece[7]);
}

// Reads the start section; false when the file cannot be opened.
bool read_start_section(const char *path, std::vector<std::string> *collected)
{
    FILE *f = fopen(path, "r");
    if (!f) return false;
    char buffer[PIECE + 1];
    size_t last_length = 0;
    while (fgets(buffer, sizeof buffer, f)) {
        std::string piece = buffer;
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.pop_back();
        size_t length = strlen(buffer);
        bool follows_full = last_length == PIECE;
        last_length = length;
        if (section_tail(piece, 'S')) continue;
        if (section_tail(piece, 'G')) {
            // The piece before it was the first part of the first global-section record.
            if (!collected->empty()) collected->pop_back();
            break;
        }
        // The line end of a line of exactly 72 characters.
        if (piece.empty() && follows_full) continue;
        collected->push_back(piece);
    }
    fclose(f);
    return true;
}

void remove_blanks(char *text)
{
    char *out = text;
    for (const char *p = text; *p; ++p)
        if (*p != ' ') *out++ = *p;
    *out = '\0';
}

} // namespace

extern "C" {

int im0310(int key, void *)
{
    if (key == UI_KEY_REJECT) return key;
    ui_field *name_field = im_typed_field("START_FILE_NAME", UI_FIELD_STRING);
    if (!name_field) return key;
    ui_string_value *name = (ui_string_value *)name_field->value;
    if (name->text) remove_blanks(name->text);
    const char *path = name->text ? name->text : "";
    std::vector<std::string> pieces;
    if (!read_start_section(path, &pieces)) {
        if (key == UI_KEY_SETUP) return key;
        xlfui_processMessage(XLF_MSG_START_FILE_NOT_OPENED, 0, path);
        return 1;
    }
    if (ui_field *list_field = im_typed_field("ENTER_START_SECTION", UI_FIELD_LIST)) {
        ui_list_value *list = (ui_list_value *)list_field->value;
        if (char **entries = im_make_list(pieces)) {
            ui_free_list(list->entries);
            list->entries = entries;
        }
    }
    return key;
}

int im0300(int key, void *)
{
    if (key == UI_KEY_SETUP || key == UI_KEY_REJECT) return key;
    ui_field *list_field = im_typed_field("ENTER_START_SECTION", UI_FIELD_LIST);
    if (!list_field) return key;
    char **entries = ((ui_list_value *)list_field->value)->entries;
    int n = ui_list_count(entries);
    if (n == 0) return key;
    ui_channel channel{};
    channel.window = XLF_ask_ui_window(UI_WIN_DISPLAY);
    ui8210(&channel, 0, 0, 0, 0);
    for (int row = 0; row < n; ++row) ui8020(&channel, row, 0, entries[row]);
    ui8020(&channel, n, 0, "   Press Return to continue");
    ui8370();
    ui8010(&channel);
    return key;
}

int im0320(int key, void *) { return key; }

int im0250(int key, void *)
{
    if (key != UI_KEY_SETUP) return key;
    ui_field *date_field = im_typed_field("Date", UI_FIELD_STRING);
    if (!date_field) return key;
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return key;
    char text[64];
    ui_snprintf_c(text, sizeof text, "%04d %02d %02d %02d %02d %02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    ui_string_value *date = (ui_string_value *)date_field->value;
    if (char *copy = ui_strdup(text)) {
        free(date->text);
        date->text = copy;
    }
    return key;
}

int im0260(int key, void *value) { return mm1040(key, value); }

} // extern "C"
