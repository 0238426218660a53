/*
 * Carries product data into the neutral store and back out to Part 21 text, so that tests can
 * compare the two directions. The import calls read a design and run the passes over it;
 * imported() then gathers the attributes left on part files and occurrences, and export_imported()
 * writes the same parts to a new design whose text reimport() can read into a fresh store. These
 * steps meet in the global part_file_list and occurrence_list, which make_assembly() can fill
 * instead of an import.
 */
#include "pdata_support.h"

#include <string.h>

#include "dispatch.h"
#include "opt_flags.h"
#include "pd_export.h"
#include "pd_lists.h"
#include "run_pair.h"
#include "pl_links.h"
#include "wfi_records.h"

namespace pdtest {

void PdTest::SetUp()
{
    asmtest::AsmTest::SetUp();
    build_attribute_key_table(&table_, &count_);
    reset_person_cache();
    reset_product_contexts();
}

// Undoes SetUp() in reverse: the key table and the import lists go before the base class takes
// down its own state.
void PdTest::TearDown()
{
    free(table_);
    table_ = nullptr;
    release_pdm_import_lists();
    asmtest::AsmTest::TearDown();
}

// The order matters: import_pdm_graph() writes onto the parts that run_passes() has set up.
void PdTest::import_passes(const std::string &output)
{
    run_passes(output);
    import_pdm_graph();
    map_all_step_instances();
}

// False means only that the text could not be read; the passes report no result of their own.
bool PdTest::import_text(const std::string &data)
{
    if (!read_text(data)) return false;
    import_passes();
    return true;
}

bool PdTest::import_corpus(const char *file)
{
    if (!read_corpus(file)) return false;
    import_passes();
    return true;
}

// Joins the elements of the part's 110 records without merging titles, so a caller can see repeats
// and choose which value counts.
std::vector<std::pair<std::string, std::string>> PdTest::all_attributes(int part)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (WFI_ENTITY *e : records(part, 110))
        for (auto &a : record_attributes(e)) out.push_back(a);
    return out;
}

// A null record, or one whose elements cannot be counted, gives an empty list. A null title or
// value is read as "", since a std::string cannot be built from null.
std::vector<std::pair<std::string, std::string>> PdTest::record_attributes(WFI_ENTITY *record)
{
    std::vector<std::pair<std::string, std::string>> out;
    int n = 0;
    if (!record || wfi305(record, WFI_DESC(234), &n) != 0) return out;
    for (int i = 1; i <= n; ++i) {
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        if (wfi_element<234>(record, i, &a) == 0 && a)
            out.emplace_back(a->title ? a->title : "", a->value ? a->value : "");
    }
    return out;
}

// Adds an element, then counts again to find it: elements are numbered from 1, so in a record that
// had two the new one is number 3. The ASSERT macros need a void function and leave only this one,
// not its caller.
void PdTest::add_record_attribute(WFI_ENTITY *record, const char *title, const char *value)
{
    ASSERT_EQ(wfi300(record, WFI_DESC(234), 1), 0);
    int n = 0;
    wfi305(record, WFI_DESC(234), &n);
    WFI_TEXT_ATTRIBUTE *a = nullptr;
    ASSERT_EQ(wfi_element<234>(record, n, &a), 0);
    ASSERT_EQ(wfi901(title, &a->title), 0);
    ASSERT_EQ(wfi901(value, &a->value), 0);
}

// Each call makes a separate record with one element, so adding a title twice leaves both values
// in the part.
void PdTest::add_attribute(int part, const char *title, const char *value)
{
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(wfi200(110, &e), 0);
    add_record_attribute(e, title, value);
    ASSERT_EQ(wfi115(part, e), 0);
}

WFI_ENTITY *PdTest::make_assembly(const char *top, const char *child_name)
{
    int child_part = 0;
    WFI_ENTITY *record = nullptr;
    if (wfi100(WFI_PART_FURTHER, &child_part) != 0 || wfi200(630, &record) != 0) return nullptr;
    // New lists make these two files and one occurrence all that a following export sees; on the
    // failure return above, the old lists are left as they were.
    create_part_lists();
    PartFile *parent = PartFile::create(top, 2, nullptr);
    PartFile *child = PartFile::create(child_name, child_part, nullptr);
    part_file_list->append(parent);
    part_file_list->append(child);
    ComponentOccurrence *o = ComponentOccurrence::create(parent, child, nullptr, "none", "use");
    o->set_record(record);
    occurrence_list->append(o);
    return record;
}

Imported PdTest::imported()
{
    Imported out;
    if (part_file_list)
        for (ListItem *p = part_file_list->head; p; p = p->next) {
            auto *f = static_cast<PartFile *>(p);
            // Indexing creates the entry even for a part without attributes, so the map's size
            // still counts it; part files of equal name share one entry.
            Attrs &a = out.parts[f->name];
            for (auto &kv : all_attributes(f->part_index)) a.emplace(kv.first, kv.second);
        }
    std::map<std::string, int> uses;
    if (occurrence_list)
        for (ListItem *p = occurrence_list->head; p; p = p->next) {
            auto *o = static_cast<ComponentOccurrence *>(p);
            if (!o->parent || !o->child) continue;
            std::string pair = std::string(o->parent->name) + "/" + o->child->name;
            // The count starts at 1 for each pair and follows list order: two uses of bolt in top
            // become top/bolt/1 and top/bolt/2.
            Attrs &a = out.components[pair + "/" + std::to_string(++uses[pair])];
            for (auto &kv : record_attributes(o->instance_record))
                if (kv.first.compare(0, 2, "O_") == 0) a.emplace(kv.first.substr(2), kv.second);
        }
    return out;
}

namespace {

stepkit::Instance *make(stepkit::Design *d, const char *type)
{
    stepkit::Instance *i = d->create(type);
    EXPECT_NE(nullptr, i) << type;
    return i;
}

// The axis and reference direction stay unset, as the schema allows, which leaves the placement in
// the default orientation.
stepkit::Instance *origin_placement(stepkit::Design *d)
{
    stepkit::Instance *point = make(d, "cartesian_point");
    point->set_string("name", "");
    stepkit::Aggregate c = point->new_aggregate("coordinates");
    for (int k = 0; k < 3; ++k) c.append_real(0.0);
    stepkit::Instance *a = make(d, "axis2_placement_3d");
    a->set_string("name", "");
    a->set_ref("location", point);
    return a;
}

// Each underscore-joined type is one complex instance holding several entity types. The prefix
// milli on metre makes lengths millimetres; the two angle units take no prefix.
stepkit::Instance *mm_context(stepkit::Design *d)
{
    stepkit::Instance *length = make(d, "length_unit_and_named_unit_and_si_unit");
    length->set_enum("prefix", "milli");
    length->set_enum("name", "metre");
    stepkit::Instance *angle = make(d, "named_unit_and_plane_angle_unit_and_si_unit");
    angle->set_enum("name", "radian");
    stepkit::Instance *solid = make(d, "named_unit_and_si_unit_and_solid_angle_unit");
    solid->set_enum("name", "steradian");
    stepkit::Instance *ctx =
        make(d, "geometric_representation_context_and_global_unit_assigned_context_and_"
                "representation_context");
    ctx->set_string("context_identifier", "ctx");
    ctx->set_string("context_type", "3D");
    ctx->set_integer("coordinate_space_dimension", 3);
    stepkit::Aggregate units = ctx->new_aggregate("units");
    units.append_ref(length);
    units.append_ref(angle);
    units.append_ref(solid);
    return ctx;
}

} // namespace

std::string PdTest::export_imported()
{
    // Remembered because the new design becomes the current one for the export; it is made current
    // again at the end, if there was one.
    stepkit::Design *keep = stepkit::Design::current();
    stepkit::Design *d = stepkit::Design::new_design("rt");
    d->make_current();
    stepkit::Instance *context = mm_context(d);
    stepkit::Instance *origin = origin_placement(d);
    reset_presentation_caches();
    mark_pdm_values_valid();
    stepkit::Instance **definitions = nullptr, **shapes = nullptr;
    EXPECT_EQ(alloc_part_arrays(&definitions, &shapes), 0);
    std::map<const PartFile *, stepkit::Instance *> representations;
    // All parts are exported before any occurrence, because export_nauo() needs the definitions of
    // both parent and child, which export_part_keys() puts in the arrays at each part's index.
    for (ListItem *p = part_file_list ? part_file_list->head : nullptr; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        stepkit::Instance *u = make(d, "shape_representation");
        u->set_string("name", f->name);
        u->new_aggregate("items").append_ref(origin);
        u->set_ref("context_of_items", context);
        representations[f] = u;
        add_export_occurrence(u);
        export_part_keys(f->part_index, table_, count_, definitions, shapes);
        EXPECT_NE(nullptr, shapes[f->part_index]) << f->name;
    }
    for (ListItem *p = occurrence_list ? occurrence_list->head : nullptr; p; p = p->next) {
        auto *o = static_cast<ComponentOccurrence *>(p);
        if (!o->parent || !o->child) continue;
        // The parts share one origin placement, while each occurrence gets a further one of its
        // own.
        export_nauo(representations[o->child], representations[o->parent], origin,
                    origin_placement(d), definitions[o->child->part_index],
                    definitions[o->parent->part_index], o->name, o->instance_record, table_,
                    count_);
    }
    // Only the arrays are freed; the instances they point to belong to the design, which is still
    // to be checked and written.
    free(definitions);
    free(shapes);
    // What is written is a valid instance of the schema (attributes set, domains and bounds).
    for (const stepkit::CheckProblem &problem : d->check())
        ADD_FAILURE() << "#" << problem.id << ": " << problem.text;
    std::string text;
    d->write_to(text);
    stepkit::Design::destroy(d);
    if (keep) keep->make_current();
    return text;
}

bool PdTest::reimport(const std::string &text)
{
    fresh_pair();
    set_product_data_flag();
    return import_text(text);
}

// The data may refer to #93 without defining it, and must not reuse a number taken by the context
// lines put before it.
std::string with_context(const std::string &data)
{
    return zqtest::p21(std::string(asmtest::kMmContext) + data);
}

} // namespace pdtest
