// The body records of a read part in full: a body record 2530 with its solid information, its
// topology items (type, label, children, and the geometry record's type or the kernel code the
// item holds), its topology result and validation properties.
#include "prtread_bodies.h"

#include <stdio.h>

#include <vector>

#include "wfi_types.h"

namespace {

std::string num(double v)
{
    char buf[40];
    snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Copies a list whose elements count from 1 into a vector that counts from 0. A null list, or one
// whose length cannot be asked, gives an empty vector, which callers treat as no entries.
std::vector<WFI_VALUE> values(WFI_LIST *l)
{
    std::vector<WFI_VALUE> out;
    int n = 0;
    if (!l || wfi810(l, &n) != 0) return out;
    for (int i = 1; i <= n; i++) {
        // An element that cannot be fetched is kept as 0 and not dropped, since topology_text
        // matches several lists by position and a gap would shift every later item.
        WFI_VALUE v = 0;
        wfi813(l, i, &v);
        out.push_back(v);
    }
    return out;
}

// One topology item: a face, edge, vertex or fin holds a geometry record (or none), a loop,
// shell or body a cell with the kernel's type code.
std::string item_text(int type, int label, const std::vector<WFI_VALUE> &kids, WFI_VALUE entity,
                      bool json)
{
    // These four types decide how the entity value is read: as the address of a record, whose type
    // is asked for, or as the address of a 32-bit integer, which is read directly. Adding a type
    // to the wrong group would make the code read memory as something it is not.
    const bool record = type == 5004 || type == 5002 || type == 5001 || type == 5010;
    // Stays 0 when the item holds no entity, so "geometry 0" or "code 0" in the output marks an
    // empty item.
    int value = 0;
    if (entity && record)
        wfi230(reinterpret_cast<WFI_ENTITY *>(entity), &value);
    else if (entity)
        value = *reinterpret_cast<int32_t *>(entity);
    std::string k;
    // Children 4 and 7 come out as "4, 7" in JSON and as "4 7" in text; an item without children
    // gives an empty array or no children word at all.
    for (size_t i = 0; i < kids.size(); i++)
        k += (i ? (json ? ", " : " ") : "") + std::to_string((int)kids[i]);
    if (json)
        return "{\"type\": " + std::to_string(type) + ", \"label\": " + std::to_string(label) +
               ", \"children\": [" + k + "], \"" + (record ? "geometry" : "code") +
               "\": " + std::to_string(value) + "}";
    return "        item " + std::to_string(type) + " label " + std::to_string(label) +
           (record ? " geometry " : " code ") + std::to_string(value) +
           (k.empty() ? "" : " children " + k) + "\n";
}

std::string topology_text(const WFI_TOPO_LISTS &t, bool json)
{
    // Four parallel lists: entry i of each describes the same item. The types list sets the number
    // of items; where another list is shorter, the item gets label 0, no children or no entity.
    std::vector<WFI_VALUE> types = values(t.types), labels = values(t.labels),
                           kids = values(t.children), entities = values(t.entities);
    std::string out =
        json ? ", \"topology\": {\"kind\": " + std::to_string(t.body_kind) + ", \"items\": ["
             : "      topology kind " + std::to_string(t.body_kind) + " items " +
                   std::to_string(types.size()) + "\n";
    for (size_t i = 0; i < types.size(); i++) {
        // Each entry of the children list is itself the address of a list, so it is unpacked a
        // second time here. A 0 entry becomes a null list and thus no children.
        std::vector<WFI_VALUE> k = i < kids.size() ? values(reinterpret_cast<WFI_LIST *>(kids[i]))
                                                   : std::vector<WFI_VALUE>{};
        if (json && i) out += ", ";
        out += item_text((int)types[i], i < labels.size() ? (int)labels[i] : 0, k,
                         i < entities.size() ? entities[i] : 0, json);
    }
    return json ? out + "]}" : out;
}

std::string info_text(const WFI_SOLID_INFO &s, bool json)
{
    // Counts and names are paired by position, so a new count must be put at the same place in
    // both arrays and the size 7 raised in both and in the loop below.
    const int counts[7] = {s.regions, s.shells, s.faces, s.loops, s.edges, s.fins, s.vertices};
    const char *names[7] = {"regions", "shells", "faces", "loops", "edges", "fins", "vertices"};
    std::string out = json ? ", \"solid_info\": {\"cad_tag\": " + std::to_string(s.cad_tag) +
                                 ", \"body_tag\": " + std::to_string(s.body_tag)
                           : "      solid info cad tag " + std::to_string(s.cad_tag) +
                                 " body tag " + std::to_string(s.body_tag);
    for (int i = 0; i < 7; i++)
        out += json ? std::string(", \"") + names[i] + "\": " + std::to_string(counts[i])
                    : std::string(" ") + names[i] + " " + std::to_string(counts[i]);
    return out + (json ? ", \"max_tolerance\": " + num(s.max_tolerance) + "}"
                       : " max tolerance " + num(s.max_tolerance) + "\n");
}

std::string validation_text(const WFI_SOLID_VALIDATION &v, bool json)
{
    // The centroid is one array of three numbers in JSON, in the order x, y, z; the text form
    // writes the same three separated by spaces.
    if (json)
        return ", \"validation\": {\"area\": " + num(v.area) + ", \"volume\": " + num(v.volume) +
               ", \"centroid\": [" + num(v.cx) + ", " + num(v.cy) + ", " + num(v.cz) + "]}";
    return "      validation area " + num(v.area) + " volume " + num(v.volume) + " centroid " +
           num(v.cx) + " " + num(v.cy) + " " + num(v.cz) + "\n";
}

} // namespace

// Asks for element 1 of four descriptors and adds a piece for each one that is there. A missing or
// failing one is left out without a message, so a reader of the output must not expect all four
// members on each body.
std::string body_record_text(WFI_ENTITY *e, bool json)
{
    int type = 0;
    wfi230(e, &type);
    std::string out;
    if (type != 2530) return out;
    WFI_SOLID_INFO *info = nullptr;
    WFI_TOPO_LISTS *lists = nullptr;
    int16_t *result = nullptr;
    WFI_SOLID_VALIDATION *valid = nullptr;
    if (wfi_element<128>(e, 1, &info) == 0 && info) out += info_text(*info, json);
    if (wfi_element<127>(e, 1, &lists) == 0 && lists) out += topology_text(*lists, json);
    // The result is reached through a pointer to a 16-bit integer; to_string widens it, so it
    // prints as a number.
    if (wfi_element<38>(e, 1, &result) == 0 && result)
        out += json ? ", \"topology_result\": " + std::to_string(*result)
                    : "      topology result " + std::to_string(*result) + "\n";
    if (wfi_element<161>(e, 1, &valid) == 0 && valid) out += validation_text(*valid, json);
    return out;
}
