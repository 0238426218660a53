// prtread FILE.prt [--json]: reads a part file as an export does (the run driver's reading step
// with the options of the translator home's step203zq.def) and prints every neutral part that
// holds records: its index, name and kind, and per record its type, tag word, display word, name
// (and every name, for records such as the font table that hold several), attributes, the
// members it links and body records in full.
// Messages of the read go to standard error; the exit status is that of the read.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cadapi/qf.h"
#include "frame_settings.h"
#include "prtread_bodies.h"
#include "run_pair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

namespace {

std::string json_string(const char *text)
{
    std::string out = "\"";
    for (const char *p = text ? text : ""; *p; ++p) {
        // The cast matters where char is signed: without it a byte such as 0xE9 would be negative,
        // pass the test for less than 0x20 and be escaped as a control character.
        unsigned char c = (unsigned char)*p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string number(double v)
{
    char buf[40];
    // Seventeen significant digits let a double be read back to the same value, at the price of
    // output such as 0.10000000000000001 for 0.1. The longest result is about 24 characters, well
    // inside the buffer.
    snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

template <int ID> int count_of(WFI_ENTITY *e)
{
    // The status of the count call is not looked at; starting from 0 means the loops over the
    // elements do not run when the call writes nothing.
    int n = 0;
    wfi305(e, WFI_DESC(ID), &n);
    return n;
}

// One attribute: its kind (1 integer ... 5 string), title and value as text.
struct Attribute {
    int kind;
    const char *title;
    std::string value;
};

// Runs once through each attribute descriptor, 230 to 234, so the output is grouped by kind and
// does not show how the kinds were mixed in the record. Elements are numbered from 1, and one that
// cannot be fetched is left out.
std::string attributes_of(WFI_ENTITY *e, bool json)
{
    std::string out;
    // The value must already be in its final form: in JSON mode the caller quotes strings and
    // passes numbers and null bare. The comma depends on whether anything has been written yet,
    // which keeps the separators right across all five loops.
    auto add = [&](int kind, const char *title, const std::string &value) {
        if (json)
            out += std::string(out.empty() ? "" : ", ") + "{\"kind\": " + std::to_string(kind) +
                   ", \"title\": " + json_string(title) + ", \"value\": " + value + "}";
        else
            out += std::string("      attribute ") + std::to_string(kind) + " " +
                   (title ? title : "") + " = " + value + "\n";
    };
    for (int i = 1; i <= count_of<230>(e); ++i) {
        WFI_INT_ATTRIBUTE *a = nullptr;
        if (wfi_element<230>(e, i, &a) == 0) add(1, a->title, std::to_string(a->value));
    }
    for (int i = 1; i <= count_of<231>(e); ++i) {
        WFI_REAL_ATTRIBUTE *a = nullptr;
        if (wfi_element<231>(e, i, &a) == 0) add(2, a->title, number(a->value));
    }
    for (int i = 1; i <= count_of<232>(e); ++i) {
        WFI_TIME_ATTRIBUTE *a = nullptr;
        if (wfi_element<232>(e, i, &a) == 0) {
            // Date and time are joined by one space that stays even when one of them is null, so a
            // date without a time ends in a space.
            std::string when =
                std::string(a->date ? a->date : "") + " " + (a->time_text ? a->time_text : "");
            add(3, a->title, json ? json_string(when.c_str()) : when);
        }
    }
    for (int i = 1; i <= count_of<233>(e); ++i) {
        WFI_NULL_ATTRIBUTE *a = nullptr;
        if (wfi_element<233>(e, i, &a) == 0) add(4, a->title, json ? "null" : "");
    }
    for (int i = 1; i <= count_of<234>(e); ++i) {
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        if (wfi_element<234>(e, i, &a) == 0)
            add(5, a->title, json ? json_string(a->value) : (a->value ? a->value : ""));
    }
    return out;
}

// The members a record links (descriptor 111: groups, reference sets, components, font
// tables) by their type and tag word; an empty link as type 0.
std::string members_of(WFI_ENTITY *e, bool json)
{
    std::string out;
    for (int i = 1; i <= count_of<111>(e); ++i) {
        WFI_ENTITY_REF *r = nullptr;
        // Reset for every link, so one that cannot be fetched is still listed with type 0 and tag
        // 0 and the later members keep their positions.
        int type = 0, tag = 0;
        if (wfi_element<111>(e, i, &r) == 0 && r && r->entity) {
            wfi230(r->entity, &type);
            wfi250(r->entity, &tag);
        }
        if (json)
            out += std::string(i == 1 ? "" : ", ") + "{\"type\": " + std::to_string(type) +
                   ", \"tag\": " + std::to_string(tag) + "}";
        else
            out += "      member " + std::to_string(type) + " tag " + std::to_string(tag) + "\n";
    }
    return out;
}

// The record as one JSON object or as text lines.
std::string record_text(WFI_ENTITY *e, bool json)
{
    int type = 0, tag = 0, selector = 0, other = 0, word = 0;
    wfi230(e, &type);
    wfi250(e, &tag);
    // A nonzero selector means the value in other is shown; with selector 0 the packed word is
    // shown instead, split into layer, colour, width, font and blanked flag.
    wfi245(e, &selector, &other, &word);
    WFI_DISPLAY_WORD d = wfi_unpack_display(word);
    std::string names_json, names_text, first;
    for (int i = 1; i <= count_of<30>(e); ++i) {
        WFI_TEXT_REF *n = nullptr;
        if (wfi_element<30>(e, i, &n) != 0 || !n) continue;
        const char *text = n->text ? n->text : "";
        // Only element 1 supplies the single "name" member; the "names" array also repeats it as
        // its first entry.
        if (i == 1) first = text;
        names_json += std::string(i == 1 ? "" : ", ") + json_string(text);
        names_text += std::string(i == 1 ? "" : ", ") + text;
    }
    std::string attrs = attributes_of(e, json);
    if (json) {
        std::string s = "{\"type\": " + std::to_string(type) + ", \"tag\": " + std::to_string(tag);
        if (selector)
            s += ", \"display_value\": " + std::to_string(other);
        else
            s += ", \"display\": {\"layer\": " + std::to_string(d.layer) +
                 ", \"colour\": " + std::to_string(d.colour) +
                 ", \"width\": " + std::to_string(d.width) +
                 ", \"font\": " + std::to_string(d.font) +
                 ", \"blanked\": " + std::to_string(d.blanked) + "}";
        s += ", \"name\": " + json_string(first.c_str()) + ", \"names\": [" + names_json + "]";
        s += ", \"attributes\": [" + attrs + "]";
        // The body text brings its own leading comma, so it has to follow the closed members array
        // and come before the final brace. For a record that is not a body it adds nothing.
        s += ", \"members\": [" + members_of(e, json) + "]" + body_record_text(e, true) + "}";
        return s;
    }
    // Only integers and fixed words go into this buffer, so its size is ample. Names have no such
    // bound and are therefore appended to the std::string afterwards.
    char line[256];
    if (selector)
        snprintf(line, sizeof line, "    record %d tag %d value %d", type, tag, other);
    else
        snprintf(line, sizeof line, "    record %d tag %d layer %d colour %d width %d font %d%s",
                 type, tag, d.layer, d.colour, d.width, d.font, d.blanked ? " blanked" : "");
    std::string s = line;
    if (!names_text.empty()) s += " name " + names_text;
    return s + "\n" + attrs + members_of(e, json) + body_record_text(e, false);
}

void print_parts(bool json)
{
    std::string out = json ? "{\"parts\": [" : "";
    bool first_part = true;
    char name[WFI_PART_NAME_MAX + 1];
    // Part indexes count up from 0, and the first one for which wfi125 reports a nonzero status
    // ends the listing.
    for (int index = 0; wfi125(index, name) == 0; ++index) {
        WFI_ENTITY *e = nullptr;
        // A part without a first record is passed over but keeps its index: if parts 0 and 2 hold
        // records and part 1 does not, the output shows index 0 and then 2.
        if (wfi130(index, &e) != 0 || !e) continue;
        int kind = 0;
        wfi161(index, &kind);
        if (json) {
            out += std::string(first_part ? "" : ", ") + "{\"index\": " + std::to_string(index) +
                   ", \"name\": " + json_string(name) + ", \"kind\": " + std::to_string(kind) +
                   ", \"records\": [";
        } else {
            out += "part " + std::to_string(index) + " \"" + name + "\" kind " +
                   std::to_string(kind) + "\n";
        }
        bool first_record = true;
        // The variable e is both the current record and the cursor: wfi131 receives its address
        // and puts the next record there. A nonzero status or a null record ends the part.
        for (; e; e = wfi131(index, &e) == 0 ? e : nullptr) {
            if (json) out += first_record ? "" : ", ";
            out += record_text(e, json);
            first_record = false;
        }
        if (json) out += "]}";
        // Cleared only after a part has been printed, so skipped parts at the start do not cause a
        // leading comma.
        first_part = false;
    }
    if (json) out += "]}\n";
    fputs(out.c_str(), stdout);
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const char *file = nullptr;
    bool json = false;
    // The switch may stand before or after the file name. The first other argument is taken as the
    // file, and further ones are ignored.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--json") == 0)
            json = true;
        else if (!file)
            file = argv[i];
    }
    if (!file) {
        fprintf(stderr, "usage: prtread FILE.prt [--json]\n");
        return 2;
    }
    const char *home = getenv("STEP203ZQ_DIR");
    // With STEP203ZQ_DIR unset or empty the prefix stays empty, and both files are looked for in
    // the current directory. Otherwise a slash is added if needed, so /a/b gives
    // /a/b/step203zq.bin.
    std::string dir = home ? home : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The menu has to be loaded before the defaults, because ui5050 below is given the main menu
    // to work on.
    if (ui9130((dir + "step203zq.bin").c_str()) != 0) {
        fprintf(stderr, "prtread: the menu file step203zq.bin cannot be read from STEP203ZQ_DIR\n");
        return 2;
    }
    ui_def_pair **defaults = nullptr;
    // Unlike the menu file, the defaults file is not required: if ui5040 fails, the run goes on
    // without applying it.
    if (ui5040(&defaults, (dir + "step203zq.def").c_str(), 0) == 0)
        ui5050(&defaults, XLF_ask_main_menu());
    ui_def_list_free(&defaults);
    XLF_set_ex_name("step203zq");
    ui_window log{UI_WIN_LOG, UI_KIND_LOG, 1, 0x7fff};
    XLF_set_log_dsp(&log, 0, ui_subwindow{0, 0, 0});
    // Standard output carries only the listing, so messages sent there would spoil the JSON.
    XLF_set_log_file(stderr);
    if (QF_initialize() != 0) {
        fprintf(stderr, "prtread: the CAD interface cannot be started\n");
        return 2;
    }
    wfi000();
    // The read gets a writable copy of the name, leaving the argument itself untouched.
    std::string input(file);
    int rc = read_cad_part_for_export(nullptr, &input[0]);
    // Printed whatever rc says, so a failed read still shows the parts it left behind. It has to
    // come before wfi001 and QF_terminate, as it still fetches records through the wfi calls.
    print_parts(json);
    wfi001();
    QF_terminate();
    // Status 1 means the read itself failed; 2 is kept for bad usage and for a failed start before
    // the read.
    return rc == 0 ? 0 : 1;
}
