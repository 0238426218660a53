// The product graph of one part file on export (application and product contexts, categories,
// product, formations, definitions, shape and its links to the part's shape representations),
// the checks of the values that the schema restricts, component occurrences and the part-file
// document. Each instance is made in the current design; one that cannot be made leaves the
// attributes that would refer to it unset, and the graph goes on as far as it can.
#include "pd_export.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "opt_flags.h"
#include "run_pair.h"
#include "stepkit/stepkit.h"
#include "xlfui_message.h"

namespace {

// What the edition of the export writes.
struct edition {
    // Written to the application_context, while the next three fields go into the
    // application_protocol_definition.
    const char *application;
    const char *status;
    const char *schema;
    int year;
    bool dis_or_is; // product_context and product_definition_context
    bool cd;        // product_type for the categories
    bool ap203;     // the "part" category and its relationships
};

// The last three values are the flags dis_or_is, cd and ap203, in that order. They steer the
// choice of entity types, so an edition is changed here and not in the graph code.
const edition kAp203 = {"configuration controlled 3D designs of mechanical parts and assemblies",
                        "international standard",
                        "config_control_design",
                        1994,
                        false,
                        false,
                        true};
const char *const kAp214Application = "core data for automotive mechanical design processes";
// With dis_or_is clear, this edition still uses mechanical_context and design_context like AP203,
// but cd makes its category a product_type.
const edition kAp214Cd = {
    kAp214Application, "committee draft", "automotive_design", 1994, false, true, false};
const edition kAp214Dis = {kAp214Application,
                           "draft international standard",
                           "automotive_design",
                           1998,
                           true,
                           false,
                           false};
// Has the same flags as the DIS edition and so builds the same graph; only the status text and the
// year differ.
const edition kAp214Is = {
    kAp214Application, "international standard", "automotive_design", 2001, true, false, false};

// The first flag that is set wins, in the order IS, DIS, CD. AP203 is the fallback when none of
// them is set.
const edition &current_edition()
{
    if (is_ap214_is()) return kAp214Is;
    if (is_ap214_dis()) return kAp214Dis;
    if (is_ap214_cd()) return kAp214Cd;
    return kAp203;
}

// Instances shared by the parts of one export, valid only in the design they were made in.
struct shared_instances {
    stepkit::Design *design;
    stepkit::Instance *application_context;
    stepkit::Instance *protocol_definition;
    // The "part" category above each part's own category, made for AP203 alone.
    stepkit::Instance *part_category;
};
shared_instances shared = {};

// The shared instances of the current design (forgotten when the design is another one).
shared_instances &shared_of_current_design()
{
    stepkit::Design *d = stepkit::Design::current();
    // Designs are told apart by address. Keeping the old pointers after a change of design would
    // make new instances refer to ones in another design, so all three are dropped together and
    // made again when next needed.
    if (shared.design != d) shared = {d, nullptr, nullptr, nullptr};
    return shared;
}

// Holds the last number handed out, not the next one: create_nauo adds one first, so the first
// occurrence gets PD_NAUO_FIRST_COUNTER + 1.
int nauo_counter = PD_NAUO_FIRST_COUNTER;
int pdm_values_valid = 0;

// Names passed here must be among the keys of the table, since the lookup ends the process on an
// unknown one.
const char *key(const attribute_key *table, int count, const char *name)
{
    return lookup_attribute_key(name, table, count);
}

// The match is exact, case included. An empty value passes only when the list itself holds an
// empty string before its closing nullptr.
bool in_list(const char *value, const char *const *list)
{
    for (const char *const *p = list; *p; ++p)
        if (strcmp(value, *p) == 0) return true;
    return false;
}

// A set attribute holding one instance (nothing when the instance is none).
void set_single(stepkit::Instance *owner, const char *attr, stepkit::Instance *member)
{
    if (!owner) return;
    // The aggregate is made before the member is looked at, so an owner without a member still
    // gets the attribute, with nothing appended.
    stepkit::Aggregate set = owner->new_aggregate(attr);
    if (member) set.append_ref(member);
}

// ---- Value checks ----------------------------------------------------------------------------

const char *const kCategoryNames[] = {"assembly", "detail", "inseparable_assembly",
                                      "customer_furnished_equipment", nullptr};
// The empty entry lets a part without a second category pass the check; make_product_categories
// then makes none.
const char *const kAp214Categories[] = {"conceptual product",
                                        "document",
                                        "functionality",
                                        "part",
                                        "raw material",
                                        "requirement",
                                        "tool",
                                        "",
                                        nullptr};
const char *const kAp203Categories[] = {"assembly", "cast",
                                        "coined",   "customer_furnished_equipment",
                                        "detail",   "drawn",
                                        "extruded", "forged",
                                        "formed",   "inseparable_assembly",
                                        "machined", "molded",
                                        "rolled",   "sheared",
                                        "",         nullptr};
// Both spellings of the occurrence life cycle pass: files written with either exist.
const char *const kDefinitionNames[] = {"part definition", "part occurence", "part occurrence",
                                        nullptr};

// The first category of the product: a listed name, a blank for the edition's default.
const char *export_product_category(const char *value, const edition &e)
{
    // The same four names are accepted in all editions. An unlisted name is reported but still
    // exported as it stands, unlike the second category, which is replaced.
    if (in_list(value, kCategoryNames)) return value;
    // A single blank is the default of PRPC_NAME, so a part without that attribute becomes
    // "detail" in AP203 and "part" in the AP214 editions. An empty text is not the same thing and
    // is reported.
    if (strcmp(value, " ") == 0) return e.ap203 ? "detail" : "part";
    pd_report_bad_value("PRPC_NAME", value);
    return value;
}

// The second category: a name of the edition's list or none (empty); others become the
// edition's replacement.
const char *export_product_category2(const char *value, const edition &e)
{
    bool ap214 = !e.ap203;
    // The empty default of PRPC2_NAME passes through the lists' empty entry, but a single blank
    // does not. "cast" passes in AP203, while in AP214 it is reported and comes out as "part".
    if (in_list(value, ap214 ? kAp214Categories : kAp203Categories)) return value;
    pd_report_bad_value("PRPC2_NAME", value);
    return ap214 ? "part" : "machined";
}

const char *export_definition_context_name(const char *value)
{
    if (in_list(value, kDefinitionNames)) return value;
    // Empty is the default of PRDFCN_NAME and stands for the usual life cycle, so it is filled in
    // without a report. Other unlisted texts, a blank included, are reported and kept.
    if (!value[0]) return "part definition";
    pd_report_bad_value("PRDFCN_NAME", value);
    return value;
}

// The value is expected with its enclosing dots, in upper or lower case: ".made." gives "made",
// but "MADE" without dots gives "not_known". The blank default of PDFWSS_SOURCE also ends as
// "not_known", with no report.
const char *source_of(const char *value)
{
    if (strcasecmp(value, ".MADE.") == 0) return "made";
    if (strcasecmp(value, ".BOUGHT.") == 0) return "bought";
    return "not_known";
}

// ---- The graph ---------------------------------------------------------------------------------

stepkit::Instance *make_formation(const char *id, const char *description,
                                  stepkit::Instance *product, const char *source)
{
    stepkit::Instance *f = pd_create("product_definition_formation_with_specified_source");
    if (!f) return nullptr;
    f->set_string("id", id);
    f->set_string("description", description);
    f->set_ref("of_product", product);
    f->set_enum("make_or_buy", source_of(source));
    return f;
}

// Used for up to three definitions of a part, which share the id and context and differ in
// description or formation.
stepkit::Instance *make_definition(const char *id, const char *description,
                                   stepkit::Instance *formation, stepkit::Instance *context)
{
    stepkit::Instance *pd = pd_create("product_definition");
    if (!pd) return nullptr;
    pd->set_string("id", id);
    pd->set_string("description", description);
    pd->set_ref("formation", formation);
    pd->set_ref("frame_of_reference", context);
    return pd;
}

stepkit::Instance *make_category(const char *type, const char *name, const char *description,
                                 stepkit::Instance *product)
{
    stepkit::Instance *c = pd_create(type);
    if (!c) return nullptr;
    c->set_string("name", name);
    c->set_string("description", description);
    // A plain product_category has no products attribute, so callers making one pass no product
    // and the attribute is not touched.
    if (product) set_single(c, "products", product);
    return c;
}

// The category is the broader end and the sub_category the narrower one, so the order of the two
// arguments decides the direction of the tree.
stepkit::Instance *make_category_relationship(const char *name, const char *description,
                                              stepkit::Instance *category,
                                              stepkit::Instance *sub_category)
{
    stepkit::Instance *r = pd_create("product_category_relationship");
    if (!r) return nullptr;
    r->set_string("name", name);
    r->set_string("description", description);
    r->set_ref("category", category);
    r->set_ref("sub_category", sub_category);
    return r;
}

// Steps 1 to 3: the export's application context and protocol, the part's product context.
stepkit::Instance *make_contexts(const attribute_key *table, int count, const edition &e,
                                 shared_instances &s)
{
    // Made by the first part of a design and reused by the later ones. If creation fails, the
    // pointer stays none and the next part tries again.
    if (!s.application_context) {
        s.application_context = pd_create("application_context");
        if (s.application_context) s.application_context->set_string("application", e.application);
    }
    // The protocol refers to the application context, so it is made after it and only when it
    // exists.
    if (!s.protocol_definition && s.application_context) {
        s.protocol_definition = pd_create("application_protocol_definition");
        if (stepkit::Instance *p = s.protocol_definition) {
            p->set_string("status", e.status);
            p->set_string("application_interpreted_model_schema_name", e.schema);
            p->set_integer("application_protocol_year", e.year);
            p->set_ref("application", s.application_context);
        }
    }
    if (!s.application_context) return nullptr;
    // Unlike the two instances above, this context is made anew for each part, because its name
    // comes from the part's own keys.
    stepkit::Instance *c = pd_create(e.dis_or_is ? "product_context" : "mechanical_context");
    if (!c) return nullptr;
    c->set_string("name", key(table, count, "PRDCNT_NAME"));
    c->set_ref("frame_of_reference", s.application_context);
    c->set_string("discipline_type", "mechanical");
    return c;
}

// Step 6 (and 7 in AP203): the categories of the product.
void make_product_categories(const attribute_key *table, int count, const edition &e,
                             stepkit::Instance *product, stepkit::Instance *category)
{
    const char *name = export_product_category(key(table, count, "PRPC_NAME"), e);
    // Both names are checked before the edition is considered, so a bad PRPC2_NAME is reported,
    // and clears the valid flag, even in the CD edition, where no second category is written.
    const char *name2 = export_product_category2(key(table, count, "PRPC2_NAME"), e);
    const char *description = key(table, count, "PRPC_DESCRIPTION");
    if (e.cd) {
        make_category("product_type", name, description, product);
        return;
    }
    stepkit::Instance *first =
        make_category("product_related_product_category", name, description, product);
    stepkit::Instance *second = nullptr;
    if (name2[0])
        second = make_category("product_related_product_category", name2,
                               key(table, count, "PRPC2_DESCRIPTION"), product);
    // The relationship leads to the most specific category there is. With PRPC2_NAME "machined" it
    // points to that one; with the empty default it points to the first, such as "detail".
    if (e.ap203 && category)
        make_category_relationship(key(table, count, "PRCTRL_NAME"),
                                   key(table, count, "PRCTRL_DESCRIPTION"), category,
                                   second ? second : first);
}

// Step 12: the part's shape representations, last first, as its shape's representations.
void link_shape_representations(stepkit::Instance *shape)
{
    // The representations come from a list gathered elsewhere. Each item's word holds an instance
    // pointer, which is cast back below.
    ItemList *list = get_export_occurrences();
    if (!list) {
        xlfui_processMessage(PD_MSG_NO_OCCURRENCES, 0);
        return;
    }
    int linked = 0;
    // The shape is part of the loop condition, so without one nothing is linked, yet control still
    // reaches the release of the list and the message below.
    for (int i = list->count - 1; shape && i >= 0; --i) {
        auto *item = static_cast<InstanceItem *>(list->item_at(i));
        stepkit::Instance *representation = item ? (stepkit::Instance *)item->word : nullptr;
        stepkit::Instance *sdr = pd_create("shape_definition_representation");
        if (!sdr || !representation) continue;
        sdr->set_ref("definition", shape);
        sdr->set_ref("used_representation", representation);
        ++linked;
    }
    free_export_occurrences();
    // One message covers the whole part, and it appears only when not a single representation
    // could be linked.
    if (!linked) xlfui_processMessage(PD_MSG_NOT_CREATED, 0, "shape_definition_representation");
}

// The next unvisited occurrence of the design with these two definitions, marked visited.
stepkit::Instance *find_unvisited_nauo(stepkit::Instance *relating, stepkit::Instance *related)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !relating) return nullptr;
    // The users of the parent definition include occurrences in which it is itself the child, as
    // well as unrelated types. That is why the type and both ends are tested.
    for (stepkit::Instance *u : d->users_of(relating)) {
        if (!u->isa("next_assembly_usage_occurrence") || u->visited()) continue;
        if (u->ref("relating_product_definition") != relating ||
            u->ref("related_product_definition") != related)
            continue;
        // The mark lets repeated components pair up one to one: for a child placed twice in the
        // same parent, the first call returns one occurrence and the second call the other.
        // Without it both placements would get the same occurrence.
        u->mark();
        return u;
    }
    return nullptr;
}

stepkit::Instance *create_nauo(stepkit::Instance *relating, stepkit::Instance *related,
                               const char *text)
{
    stepkit::Instance *u = pd_create("next_assembly_usage_occurrence");
    if (!u) {
        xlfui_processMessage(PD_MSG_NOT_CREATED, 0, "next_assembly_usage_occurrence");
        return nullptr;
    }
    char id[16];
    // The counter moves only after the instance exists, so a failed creation leaves no gap in the
    // ids.
    snprintf(id, sizeof id, "%d", ++nauo_counter);
    u->set_string("id", id);
    u->set_string("name", " ");
    u->set_string("description", text ? text : " ");
    u->set_ref("relating_product_definition", relating);
    u->set_ref("related_product_definition", related);
    return u;
}

} // namespace

// Gives none when there is no current design, so the result has to be tested before attributes are
// set.
extern "C" stepkit::Instance *pd_create(const char *type)
{
    stepkit::Design *d = stepkit::Design::current();
    return d ? d->create(type) : nullptr;
}

// Reporting does not stop the export. It shows the message and clears the valid flag, and the
// caller decides which value is written.
extern "C" void pd_report_bad_value(const char *key_name, const char *value)
{
    xlfui_processMessage(PD_MSG_BAD_VALUE, 0, key_name, value ? value : "");
    clear_pdm_values_valid();
}

// Joins the two parts the way the table builder does: "SEC_APPR_DATE" with "_YEAR" looks up
// "SEC_APPR_DATE_YEAR". The longest key has 28 characters and fits the buffer easily. A pair that
// no group holds is an unknown key and ends the process.
extern "C" const char *pd_key(const attribute_key *table, int count, const char *prefix,
                              const char *suffix)
{
    char name[64];
    snprintf(name, sizeof name, "%s%s", prefix, suffix);
    return lookup_attribute_key(name, table, count);
}

// The flag starts at 0 and has to be set before the values are checked. It then reads 1 afterwards
// only if no bad value was reported in between.
extern "C" void mark_pdm_values_valid(void) { pdm_values_valid = 1; }
extern "C" void clear_pdm_values_valid(void) { pdm_values_valid = 0; }
extern "C" int pdm_values_are_valid(void) { return pdm_values_valid; }

// Drops the pointers without deleting the instances, so the next part makes new contexts even
// within the same design.
extern "C" void reset_product_contexts(void) { shared = {}; }
extern "C" void reset_nauo_counter(void) { nauo_counter = PD_NAUO_FIRST_COUNTER; }

// Builds from the referred-to instances towards those that refer to them: contexts, categories,
// product, formations, definitions, shape. The graph is cleared first, so a member that is none
// afterwards means the instance was not wanted or could not be made.
extern "C" void export_product_graph(const attribute_key *table, int count, pd_part_graph *g)
{
    *g = pd_part_graph{};
    const edition &e = current_edition();
    shared_instances &s = shared_of_current_design();
    stepkit::Instance *product_context = make_contexts(table, count, e, s);

    stepkit::Instance *category = nullptr;
    if (e.ap203) {
        // The shared "part" category is made once per design, while the one after it belongs to
        // this part. Together with the relationship made in make_product_categories they form a
        // chain: "part", then PRDCTG_NAME, then the product's own category.
        if (!s.part_category)
            s.part_category = make_category("product_category", "part", " ", nullptr);
        category = make_category("product_category", key(table, count, "PRDCTG_NAME"),
                                 key(table, count, "PRDCTG_DESCRIPTION"), nullptr);
        if (s.part_category && category)
            make_category_relationship(" ", " ", s.part_category, category);
    }

    g->product = pd_create("product");
    // The formations need the product, the definitions need a formation and the shape needs a
    // definition. If the product cannot be made, all of these stay none.
    if (stepkit::Instance *p = g->product) {
        p->set_string("id", key(table, count, "PRDCT_ID"));
        p->set_string("name", key(table, count, "PRDCT_NAME"));
        p->set_string("description", key(table, count, "PRDCT_DESCRIPTION"));
        set_single(p, "frame_of_reference", product_context);
        make_product_categories(table, count, e, p, category);

        g->formation1 =
            make_formation(key(table, count, "PDFWSS_ID"), key(table, count, "PDFWSS_DESCRIPTION"),
                           p, key(table, count, "PDFWSS_SOURCE"));
        const char *source2 = key(table, count, "PDFWSS2_SOURCE");
        // The empty default means that no second formation is wanted. Any other text makes one,
        // even a blank, which source_of turns into "not_known". It shares the description of the
        // first formation.
        if (source2[0])
            g->formation2 = make_formation(key(table, count, "PDFWSS2_ID"),
                                           key(table, count, "PDFWSS_DESCRIPTION"), p, source2);
    }

    stepkit::Instance *definition_context = nullptr;
    if (s.application_context) {
        const char *name = key(table, count, "PRDFCN_NAME");
        // Only the DIS and IS editions restrict this name; AP203 and CD write the key's value as
        // it is, which is empty by default.
        if (e.dis_or_is) name = export_definition_context_name(name);
        definition_context =
            pd_create(e.dis_or_is ? "product_definition_context" : "design_context");
        if (definition_context) {
            definition_context->set_string("name", name);
            definition_context->set_ref("frame_of_reference", s.application_context);
            definition_context->set_string("life_cycle_stage", "design");
        }
    }

    // The definitions refer to both a formation and a context, so one missing instance suppresses
    // all three.
    if (g->formation1 && definition_context) {
        const char *id = key(table, count, "PRDDFN_ID");
        g->definition1 = make_definition(id, key(table, count, "PRDDFN_DESCRIPTION"), g->formation1,
                                         definition_context);
        if (g->formation2)
            g->definition2 = make_definition(id, key(table, count, "PRDDFN2_DESCRIPTION"),
                                             g->formation2, definition_context);
        const char *description1a = lookup_prddfn1a_description(table, count);
        // This further definition hangs on the first formation and is made only when its
        // description is not empty, which is also that key's default.
        if (description1a[0])
            g->definition1a = make_definition(id, description1a, g->formation1, definition_context);
    }

    // Only the first definition gets a shape; the second and the 1A definition carry product data
    // alone.
    if (g->definition1) {
        g->shape = pd_create("product_definition_shape");
        if (g->shape) {
            g->shape->set_string("name", key(table, count, "PRDFSH_NAME"));
            g->shape->set_string("description", key(table, count, "PRDFSH_DESCRIPTION"));
            g->shape->set_ref("definition", g->definition1);
        }
    }
    // Called even when the shape is none, because this call also releases the list of
    // representations.
    link_shape_representations(g->shape);
}

extern "C" const char *lookup_prddfn1a_description(const attribute_key *table, int count)
{
    return key(table, count, "PRDDFN1A_DESCRIPTION");
}

extern "C" stepkit::Instance *export_part_product_data(const attribute_key *table, int count,
                                                       stepkit::Instance **shape)
{
    pd_part_graph g;
    export_product_graph(table, count, &g);
    // The assignments work on the instances in the graph, so they have to follow its construction.
    export_part_assignments(table, count, &g);
    if (shape) *shape = g.shape;
    return g.definition1;
}

extern "C" void
export_nauo(stepkit::Instance *child_representation, stepkit::Instance *parent_representation,
            stepkit::Instance *transform_item_1, stepkit::Instance *transform_item_2,
            stepkit::Instance *child_definition, stepkit::Instance *parent_definition,
            const char *occurrence_text, WFI_ENTITY *component, attribute_key *table, int count)
{
    stepkit::Instance *transformation = pd_create("item_defined_transformation");
    if (transformation) {
        transformation->set_string("name", " ");
        transformation->set_string("description", " ");
        transformation->set_ref("transform_item_1", transform_item_1);
        transformation->set_ref("transform_item_2", transform_item_2);
    }
    // A complex instance: the type name joins its parts with "_and_", since the relationship has
    // to carry the transformation and be a shape relationship at once. The child is rep_1 and the
    // parent rep_2.
    stepkit::Instance *relationship =
        pd_create("representation_relationship_with_transformation_and_shape_representation_"
                  "relationship");
    if (relationship) {
        relationship->set_string("name", " ");
        relationship->set_string("description", " ");
        relationship->set_ref("transformation_operator", transformation);
        relationship->set_ref("rep_1", child_representation);
        relationship->set_ref("rep_2", parent_representation);
    }

    stepkit::Instance *nauo = nullptr;
    bool pre_step = run_pre_step_file_mode() != 0;
    // In this mode the design may already hold the occurrence, so an unused one is taken first and
    // a new one is made only when none matches.
    if (pre_step) nauo = find_unvisited_nauo(parent_definition, child_definition);
    if (!nauo) {
        nauo = create_nauo(parent_definition, child_definition, occurrence_text);
        // The key table has no keys in the pre-STEP-file mode, so there is nothing to fill or look
        // up. An occurrence that was found again is likewise left without new product data.
        if (nauo && !pre_step) export_component_keys(nauo, component, table, count);
    }

    // The occurrence gets a shape of its own, which refers to the nauo instead of a
    // product_definition. The instance made after it ties that shape to the geometric
    // relationship, and so the placement to the product structure.
    stepkit::Instance *shape = pd_create("product_definition_shape");
    if (shape) {
        shape->set_string("name", " ");
        shape->set_string("description", "NAUO PRDDFN");
        shape->set_ref("definition", nauo);
    }
    stepkit::Instance *cdsr = pd_create("context_dependent_shape_representation");
    if (cdsr) {
        cdsr->set_ref("representation_relation", relationship);
        cdsr->set_ref("represented_product_relation", shape);
    }
}

extern "C" stepkit::Instance *export_document_type(const char *text)
{
    stepkit::Instance *t = pd_create("document_type");
    if (t) t->set_string("product_data_type", text);
    return t;
}

extern "C" stepkit::Instance *export_part_document(const char *type_text, const char *name,
                                                   int kind)
{
    // The eight extra characters leave room for ".prt" and the closing zero after a name of full
    // length. A longer name is cut off, not written past the end.
    char file_name[PART_FILE_NAME_MAX + 8];
    snprintf(file_name, sizeof file_name, "%s.prt", name ? name : "");
    stepkit::Instance *type = export_document_type(type_text);
    const char *entity = "document";
    // Kind 0 gives a plain "document" in every edition. For other kinds DIS and IS use
    // "document_file", while AP203 and CD use "digital_document".
    bool file = kind != 0 && (is_ap214_dis() || is_ap214_is());
    if (kind != 0) entity = file ? "document_file" : "digital_document";
    stepkit::Instance *doc = pd_create(entity);
    if (!doc) return nullptr;
    // The id carries the extension and the name does not: "bracket" gives the id "bracket.prt" and
    // the name "bracket".
    doc->set_string("id", file_name);
    doc->set_string("name", name);
    doc->set_string("description", "zq part file name");
    doc->set_ref("kind", type);
    if (file) {
        // A document_file is both a document and a characterized_object, and each has a name and a
        // description. The qualified attribute names pick the second pair, so the values set above
        // are kept.
        doc->set_string("characterized_object.name", "");
        doc->set_string("characterized_object.description", "");
    }
    return doc;
}
