// The product data of an export: the complete graph a part without attributes gets, value by
// value; the checks of restricted values; people shared by id; component occurrences with their
// run-wide ids and their own security data.
#include <string.h>

#include "opt_flags.h"
#include "pd_export.h"
#include "pdata_support.h"
#include "run_pair.h"
#include "schema_names.h"

namespace {

using pdtest::PdTest;
using stepkit::Instance;

// Exports a part with index 2 from "parts/plate.prt" into a stepkit design and checks the
// instances that result. The fixture prepares the part list, the current design, the caches and
// the message log; tests add attributes, call export_part() or export_nauo(), and look results up
// with all(), only() and text(). New instances go into the current design, so a design must be
// made current before anything is exported. Tests that run several cases repeat the fixture's
// preparation for each one. Edition flags, the file mode and the occurrence counter are global, so
// tests that use them set, clear or reset them themselves.
class Export : public PdTest {
protected:
    void SetUp() override
    {
        PdTest::SetUp();
        create_part_lists();
        part_file_list->append(PartFile::create("parts/plate.prt", 2, nullptr));
        export_design_ = stepkit::Design::new_design("export");
        export_design_->make_current();
        reset_presentation_caches();
        // The default export turns this flag off because of its year 0, so it has to start as
        // valid for that check to mean anything.
        mark_pdm_values_valid();
        // The text is dropped so that the next log() in a test holds only messages from the test
        // itself.
        log();
    }
    void TearDown() override
    {
        // Tests may replace export_design_, but they destroy the old design first, so the member
        // holds the one design left to destroy here.
        stepkit::Design::destroy(export_design_);
        free_part_lists();
        PdTest::TearDown();
    }
    // With exact set, subtypes are left out: "product_category" does not return the
    // product_related_product_category instances. Tests index the result and compare it as a
    // sequence, so the order that instances_of() gives must be kept.
    std::vector<Instance *> all(const char *type, bool exact = true)
    {
        std::vector<Instance *> out;
        for (Instance *i : export_design_->instances_of(type, !exact)) out.push_back(i);
        return out;
    }
    // A wrong count is a non-fatal failure, since gtest's fatal assertions need a function
    // returning void. The caller then gets the first instance, or null if there is none.
    Instance *only(const char *type)
    {
        std::vector<Instance *> v = all(type);
        EXPECT_EQ(v.size(), 1u) << type;
        return v.empty() ? nullptr : v[0];
    }
    // "<unset>" keeps an attribute without a value apart from an empty string, which several tests
    // expect. A null instance gives the same text, so a failed lookup shows up as a mismatch and
    // not as a crash.
    static std::string text(Instance *i, const char *attr)
    {
        const char *s = i ? i->string(attr) : nullptr;
        return s ? s : "<unset>";
    }
    Instance *export_part(stepkit::Instance **shape = nullptr)
    {
        // The result arrays are indexed by part index, so the part created with index 2 is found
        // in slot 2 of both. Slots start as null, which lets the tests notice a part that was not
        // exported.
        stepkit::Instance *definitions[8] = {}, *shapes[8] = {};
        export_part_keys(2, table_, count_, definitions, shapes);
        if (shape) *shape = shapes[2];
        return definitions[2];
    }
    stepkit::Design *export_design_ = nullptr;
};

TEST_F(Export, APartWithoutAttributesGetsTheCompleteDefaultGraph)
{
    Instance *shape = nullptr;
    Instance *definition = export_part(&shape);
    ASSERT_NE(nullptr, definition);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape->ref("definition"), definition);

    Instance *product = only("product");
    // The default id and name both come from the path: "parts/plate.prt" loses its directory and
    // its extension.
    EXPECT_EQ(text(product, "id"), "plate");
    EXPECT_EQ(text(product, "name"), "plate");
    EXPECT_EQ(text(product, "description"), " ");
    Instance *context = product->aggregate("frame_of_reference").ref_at(0);
    ASSERT_NE(nullptr, context);
    EXPECT_TRUE(context->is_exactly("mechanical_context"));
    EXPECT_EQ(text(context, "discipline_type"), "mechanical");
    Instance *application = only("application_context");
    EXPECT_EQ(text(application, "application"),
              "configuration controlled 3D designs of mechanical parts and assemblies");
    Instance *protocol = only("application_protocol_definition");
    EXPECT_EQ(text(protocol, "application_interpreted_model_schema_name"), "config_control_design");
    EXPECT_EQ(protocol->integer("application_protocol_year"), 1994);

    Instance *category = only("product_related_product_category");
    EXPECT_EQ(text(category, "name"), "detail");
    EXPECT_EQ(text(category, "description"), "");
    EXPECT_EQ(product, category->aggregate("products").ref_at(0));
    std::vector<Instance *> categories = all("product_category");
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(text(categories[0], "name"), "part");
    EXPECT_EQ(text(categories[0], "description"), " ");
    EXPECT_EQ(text(categories[1], "name"), " ");
    EXPECT_EQ(text(categories[1], "description"), "");
    // The two relationships form a chain of three levels: "part" above the part's own blank
    // category, and that one above "detail".
    std::vector<Instance *> relationships = all("product_category_relationship");
    ASSERT_EQ(relationships.size(), 2u);
    EXPECT_EQ(categories[0], relationships[0]->ref("category"));
    EXPECT_EQ(categories[1], relationships[0]->ref("sub_category"));
    EXPECT_EQ(categories[1], relationships[1]->ref("category"));
    EXPECT_EQ(category, relationships[1]->ref("sub_category"));

    Instance *formation = only("product_definition_formation_with_specified_source");
    EXPECT_STREQ("not_known", formation->enum_value("make_or_buy"));
    EXPECT_EQ(product, formation->ref("of_product"));
    Instance *design_context = only("design_context");
    EXPECT_EQ(text(design_context, "name"), "");
    EXPECT_EQ(text(design_context, "life_cycle_stage"), "design");
    EXPECT_EQ(definition, only("product_definition"));
    EXPECT_EQ(formation, definition->ref("formation"));
    EXPECT_EQ(text(shape, "name"), "");

    // One person with a blank id serves every role; no address.
    Instance *person = only("person");
    EXPECT_EQ(text(person, "id"), " ");
    EXPECT_TRUE(all("personal_address").empty());
    std::vector<std::string> roles;
    for (Instance *a : all("cc_design_person_and_organization_assignment")) {
        roles.push_back(text(a->ref("role"), "name"));
        EXPECT_EQ(person, a->ref("assigned_person_and_organization")->ref("the_person"));
    }
    // The vectors are compared in order, so a role that is repeated, absent or out of sequence
    // fails. Another test relies on this order when it takes the first two assignments as creator
    // and design owner.
    EXPECT_EQ((std::vector<std::string>{"creator", "design_owner", "design_supplier",
                                        "classification_officer"}),
              roles);
    for (Instance *a : all("approval_person_organization"))
        EXPECT_EQ(person, a->ref("person_organization")->ref("the_person"));

    Instance *sec = only("security_classification");
    EXPECT_EQ(text(sec->ref("security_level"), "name"), "confidential");
    EXPECT_EQ(formation, only("cc_design_security_classification")->aggregate("items").ref_at(0));

    std::vector<Instance *> approvals = all("approval");
    ASSERT_EQ(approvals.size(), 3u); // DES, VER, SEC
    for (Instance *a : approvals) EXPECT_EQ(text(a->ref("status"), "name"), "not_yet_approved");
    std::vector<Instance *> approved;
    // The approvals are attached in the order DES, VER, SEC: to the definition, the formation and
    // the security classification. Comparing pointers proves that each hangs on the right instance
    // and not merely on one of the right type.
    for (Instance *a : all("cc_design_approval"))
        approved.push_back(a->aggregate("items").ref_at(0));
    EXPECT_EQ((std::vector<Instance *>{definition, formation, sec}), approved);

    // Creation, classification and three approval dates: year 0, 1 January, 0:00, offset 0 behind.
    std::vector<Instance *> dates = all("date_and_time");
    EXPECT_EQ(dates.size(), 5u);
    for (Instance *dt : dates) {
        Instance *d = dt->ref("date_component");
        Instance *t = dt->ref("time_component");
        // Both parts are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(d && t);
        EXPECT_EQ(d->integer("year_component"), 0);
        EXPECT_EQ(d->integer("day_component"), 1);
        EXPECT_EQ(d->integer("month_component"), 1);
        EXPECT_EQ(t->integer("hour_component"), 0);
        EXPECT_EQ(t->integer("minute_component"), 0);
        EXPECT_EQ(t->ref("zone")->integer("hour_offset"), 0);
        EXPECT_STREQ("behind", t->ref("zone")->enum_value("sense"));
    }
    std::vector<std::string> date_roles;
    for (Instance *a : all("cc_design_date_and_time_assignment"))
        date_roles.push_back(text(a->ref("role"), "name"));
    EXPECT_EQ((std::vector<std::string>{"creation_date", "classification_date"}), date_roles);
    EXPECT_EQ(pdm_values_are_valid(), 0); // year 0

    // No occurrence list: the shape is not linked, and that is said; no value was refused.
    std::string messages = log();
    EXPECT_EQ(zqtest::occurrences(messages, "No shape representations were recorded"), 1);
    EXPECT_EQ(zqtest::occurrences(messages, "has a value that is not allowed"), 0);
}

TEST_F(Export, TheShapeTakesThePartsRepresentationsLastFirst)
{
    Instance *reps[2];
    // The loop variable is a reference to the pointer, so each created instance is stored in reps
    // for the comparisons below.
    for (Instance *&r : reps) {
        r = export_design_->create("shape_representation");
        add_export_occurrence(r);
    }
    Instance *shape = nullptr;
    export_part(&shape);
    std::vector<Instance *> links = all("shape_definition_representation");
    ASSERT_EQ(links.size(), 2u);
    // Representations were added as reps[0], reps[1] and are linked in the opposite order, so the
    // first link uses reps[1].
    EXPECT_EQ(reps[1], links[0]->ref("used_representation"));
    EXPECT_EQ(reps[0], links[1]->ref("used_representation"));
    for (Instance *l : links) EXPECT_EQ(shape, l->ref("definition"));
    EXPECT_EQ(get_export_occurrences(), nullptr); // freed for the next part
    EXPECT_EQ(zqtest::occurrences(log(), "No shape representations were recorded"), 0);

    // A list without a usable representation links nothing, and says so.
    add_export_occurrence(nullptr);
    export_part();
    EXPECT_EQ(
        zqtest::occurrences(log(), "Could not create or link a shape_definition_representation"),
        1);
}

TEST_F(Export, SharedContextsAreMadeOncePerDesign)
{
    export_part();
    // A new part list is made but the design and its caches stay, as when a second part is
    // exported into the same design.
    create_part_lists();
    part_file_list->append(PartFile::create("parts/plate.prt", 2, nullptr));
    export_part();
    EXPECT_EQ(all("application_context").size(), 1u);
    EXPECT_EQ(all("application_protocol_definition").size(), 1u);
    EXPECT_EQ(all("product_category").size(), 3u); // "part" once, a category per part
    // Unlike the application context, the mechanical context is made for each part, hence two
    // after two exports.
    EXPECT_EQ(all("mechanical_context").size(), 2u);

    // Another design gets its own, even when the caches were not reset.
    stepkit::Design *other = stepkit::Design::new_design("other");
    // The caches still refer to instances of export_design_ at this point. The export must notice
    // the change of design and build new contexts, which the design() check below confirms by
    // following the reference.
    other->make_current();
    export_part();
    int contexts = 0;
    for (Instance *c : other->instances_of("application_context")) contexts += c != nullptr;
    EXPECT_EQ(contexts, 1);
    Instance *context = nullptr;
    for (Instance *c : other->instances_of("mechanical_context")) context = c;
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(other, context->ref("frame_of_reference")->design());
    stepkit::Design::destroy(other);
    // The current design has just been destroyed, so the fixture's own design is made current
    // again.
    export_design_->make_current();
}

// One attribute and its expected effect. The value written may differ from the value given, and
// whether it is reported is a separate question: "widget" is reported but written as it is, while
// "exact" is reported and replaced by "behind".
struct Check {
    const char *key, *value;
    const char *entity, *attr; // where the value is written
    const char *written;       // what is written
    bool reported;
};

TEST_F(Export, RestrictedValuesAreCheckedReportedAndWritten)
{
    // Enumeration values need their dots to be recognised: ".bought." is written as bought, but
    // "made" falls back to not_known without a message. Case does not matter, as ".Ahead." shows.
    const Check checks[] = {
        {"PRPC_NAME", "assembly", "product_related_product_category", "name", "assembly", false},
        {"PRPC_NAME", "widget", "product_related_product_category", "name", "widget", true},
        {"PRPC2_NAME", "bent", "product_related_product_category", "name", "machined", true},
        {"PRPC2_NAME", "forged", "product_related_product_category", "name", "forged", false},
        {"SEC2_LEVEL", "restricted", "security_classification_level", "name", "restricted", true},
        {"SEC_LEVEL", "secret", "security_classification_level", "name", "secret", false},
        {"DES_APPR_STATUS", "pending", "approval_status", "name", "pending", true},
        {"PDFWSS_SOURCE", "made", "product_definition_formation_with_specified_source",
         "make_or_buy", "not_known", false},
        {"PDFWSS_SOURCE", ".bought.", "product_definition_formation_with_specified_source",
         "make_or_buy", "bought", false},
        {"CREATION_DATE_OFFSET_DIR", "exact", "coordinated_universal_time_offset", "sense",
         "behind", true},
        {"CREATION_DATE_OFFSET_DIR", ".Ahead.", "coordinated_universal_time_offset", "sense",
         "ahead", false},
    };
    for (const Check &c : checks) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // These two calls start a new attribute store, so values added for the previous row cannot
        // affect this one. The part list and the design are rebuilt for the same reason.
        wfi001();
        wfi000();
        create_part_lists();
        part_file_list->append(PartFile::create("parts/plate.prt", 2, nullptr));
        add_attribute(2, c.key, c.value);
        add_attribute(2, "PDFWSS2_SOURCE", ".made."); // a second formation for SEC2
        add_attribute(2, "CREATION_DATE_OFFSET_HOURS", "2");
        // The old design goes before the member is overwritten, because the member is the only
        // pointer to it.
        stepkit::Design::destroy(export_design_);
        export_design_ = stepkit::Design::new_design("export");
        export_design_->make_current();
        reset_presentation_caches();
        log();
        export_part();
        bool found = false;
        for (Instance *i : all(c.entity)) {
            // Enumerations and strings have different accessors, so the kind of the attribute
            // decides which one is called.
            const char *v = i->find(c.attr)->kind == stepkit::Kind::Enum ? i->enum_value(c.attr)
                                                                         : i->string(c.attr);
            // One matching instance is enough, as an entity may occur several times. For
            // PDFWSS_SOURCE "made", the second formation is written as made, so not_known has to
            // come from the first. Unset values are skipped before a std::string is built from
            // them.
            if (v && std::string(v) == c.written) found = true;
        }
        EXPECT_TRUE(found) << c.written;
        std::string messages = log();
        // The complete text is built, for example: Attribute PRPC_NAME has a value that is not
        // allowed: 'widget'. It must appear exactly once for a reported row and not at all for the
        // others.
        std::string message = std::string("Attribute ") + c.key +
                              " has a value that is not allowed: '" + c.value + "'";
        EXPECT_EQ(c.reported ? 1 : 0, zqtest::occurrences(messages, message)) << messages;
    }
}

// What one schema edition is expected to write. A null set function stands for AP203, the edition
// in force when none of the AP214 flags is set.
struct Edition {
    const char *name;
    void (*set)(void);
    const char *status, *schema;
    int year;
    const char *product_context, *definition_context;
    size_t plain_categories;    // the "part" category and the part's own (AP203 only)
    const char *first_category; // what a blank PRPC_NAME becomes, none without one
};

TEST_F(Export, EachEditionWritesItsContextsAndCategories)
{
    const Edition editions[] = {
        {"AP203", nullptr, "international standard", "config_control_design", 1994,
         "mechanical_context", "design_context", 2, "detail"},
        {"AP214 CD", set_ap214_cd, "committee draft", "automotive_design", 1994,
         "mechanical_context", "design_context", 0, nullptr},
        {"AP214 DIS", set_ap214_dis, "draft international standard", "automotive_design", 1998,
         "product_context", "product_definition_context", 0, "part"},
        {"AP214 IS", set_ap214_is, "international standard", "automotive_design", 2001,
         "product_context", "product_definition_context", 0, "part"},
    };
    for (const Edition &e : editions) {
        SCOPED_TRACE(e.name);
        // All three flags are cleared before one is set, so the edition of the previous row does
        // not carry over into this one.
        clear_ap214_cd();
        clear_ap214_dis();
        clear_ap214_is();
        if (e.set) e.set();
        stepkit::Design::destroy(export_design_);
        export_design_ = stepkit::Design::new_design("export");
        export_design_->make_current();
        reset_presentation_caches();
        export_part();
        Instance *protocol = only("application_protocol_definition");
        EXPECT_EQ(e.status, text(protocol, "status"));
        EXPECT_EQ(e.schema, text(protocol, "application_interpreted_model_schema_name"));
        EXPECT_EQ(e.year, protocol->integer("application_protocol_year"));
        // type_name() is wrapped in a std::string so that the characters are compared and not two
        // pointers.
        EXPECT_EQ(
            e.product_context,
            std::string(only("product")->aggregate("frame_of_reference").ref_at(0)->type_name()));
        Instance *definition_context = only("product_definition")->ref("frame_of_reference");
        ASSERT_NE(nullptr, definition_context);
        EXPECT_EQ(e.definition_context, std::string(definition_context->type_name()));
        EXPECT_EQ(e.plain_categories, all("product_category").size());
        std::vector<Instance *> categories = all("product_related_product_category");
        if (e.first_category) {
            ASSERT_EQ(categories.size(), 1u);
            EXPECT_EQ(e.first_category, text(categories[0], "name"));
        } else {
            EXPECT_TRUE(categories.empty()); // product_type is not in this dictionary
        }
    }
    // The flags outlive the test, and the other tests expect AP203 unless they set an edition
    // themselves.
    clear_ap214_dis();
    clear_ap214_is();
    clear_ap214_cd();
}

// The value is checked against a list that holds the correct and the misspelt form, and each is
// written as given. An empty value becomes "part definition" without a message, while "design" is
// reported and still written.
TEST_F(Export, TheOccurrenceLifeCycleNamePassesInBothSpellings)
{
    const struct {
        const char *value, *written;
        bool reported;
    } cases[] = {{"part occurrence", "part occurrence", false},
                 {"part occurence", "part occurence", false},
                 {"", "part definition", false},
                 {"design", "design", true}};
    // AP203 writes a design_context here; product_definition_context, whose name is checked below,
    // needs an edition such as AP214 IS.
    set_ap214_is();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        wfi001();
        wfi000();
        create_part_lists();
        part_file_list->append(PartFile::create("parts/plate.prt", 2, nullptr));
        add_attribute(2, "PRDFCN_NAME", c.value);
        stepkit::Design::destroy(export_design_);
        export_design_ = stepkit::Design::new_design("export");
        export_design_->make_current();
        reset_presentation_caches();
        log();
        export_part();
        EXPECT_EQ(c.written, text(only("product_definition_context"), "name"));
        // Only the start of the message is searched for, so it is counted whatever value follows.
        EXPECT_EQ(c.reported ? 1 : 0,
                  zqtest::occurrences(log(), "Attribute PRDFCN_NAME has a value"));
    }
    clear_ap214_is();
}

// The creator and the design owner have the same id but different companies. They must end up with
// one person instance and two person-and-organization pairs, and the person's name comes from the
// creator, the only role that gives one.
TEST_F(Export, RolesOfOnePersonIdShareThePersonEachWithItsOrganization)
{
    add_attribute(2, "CREATOR_ID", "jd");
    add_attribute(2, "CREATOR_LAST_NAME", "Doe");
    add_attribute(2, "CREATOR_INITIAL", "Q");
    add_attribute(2, "CREATOR_COUNTRY", "Norway");
    add_attribute(2, "DESIGN_OWNER_ID", "jd");
    add_attribute(2, "DESIGN_OWNER_COMPANY", "Owner Co");
    add_attribute(2, "CREATOR_COMPANY", "Creator Co");
    export_part();
    int jd = 0;
    // Roles without an id have a person of their own with a blank id, so only "jd" is counted
    // here.
    for (Instance *p : all("person"))
        if (text(p, "id") == "jd") {
            ++jd;
            EXPECT_EQ(text(p, "last_name"), "Doe");
            EXPECT_EQ(std::string(p->aggregate("middle_names").string_at(0)), "Q");
        }
    EXPECT_EQ(jd, 1);
    std::vector<std::string> companies;
    for (Instance *a : all("cc_design_person_and_organization_assignment"))
        companies.push_back(
            text(a->ref("assigned_person_and_organization")->ref("the_organization"), "name"));
    // Assignments follow the order of the roles and not that in which attributes were added: the
    // creator's company was added last but comes first.
    EXPECT_EQ(companies[0], "Creator Co");
    EXPECT_EQ(companies[1], "Owner Co");
    // Only the creator has address data, so a single address is expected. Its telephone number was
    // not given and is written as a blank, not left unset.
    Instance *address = only("personal_address");
    EXPECT_EQ(text(address, "country"), "Norway");
    EXPECT_EQ(text(address, "telephone_number"), " ");
}

TEST_F(Export, OccurrencesTakeRunWideIdsAndTheComponentsOwnSecurityData)
{
    // The counter survives from test to test; without the reset the ids 1001 and 1002 below would
    // depend on what ran earlier.
    reset_nauo_counter();
    Instance *parent = export_part();
    Instance *child = export_part();
    stepkit::Instance *reps[2], *placements[3];
    for (Instance *&r : reps) r = export_design_->create("shape_representation");
    for (Instance *&p : placements) p = export_design_->create("axis2_placement_3d");
    WFI_ENTITY *component = nullptr;
    ASSERT_EQ(wfi200(630, &component), 0);
    add_record_attribute(component, "O_SEC_LEVEL", "secret");
    add_record_attribute(component, "O_SEC_PERSON_ID", "guard");
    add_record_attribute(component, "SEC_APPR_STATUS", "approved"); // not for a component
    // The first two arguments become rep_1 and rep_2, and the definitions are given child first,
    // then parent. Swapping either pair would turn the assembly relation round.
    export_nauo(reps[1], reps[0], placements[0], placements[1], child, parent, "first use",
                component, table_, count_);
    // Without a component there are no attributes to read, so this use gets the default level,
    // "confidential".
    export_nauo(reps[1], reps[0], placements[0], placements[2], child, parent, "second use",
                nullptr, table_, count_);

    std::vector<Instance *> uses = all("next_assembly_usage_occurrence");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(text(uses[0], "id"), "1001");
    EXPECT_EQ(text(uses[1], "id"), "1002");
    EXPECT_EQ(text(uses[0], "description"), "first use");
    EXPECT_EQ(parent, uses[0]->ref("relating_product_definition"));
    EXPECT_EQ(child, uses[0]->ref("related_product_definition"));
    EXPECT_FALSE(uses[0]->is_set("reference_designator"));
    std::vector<Instance *> links = all("context_dependent_shape_representation");
    ASSERT_EQ(links.size(), 2u);
    Instance *relationship = links[0]->ref("representation_relation");
    ASSERT_NE(nullptr, relationship);
    // One instance must answer to both types, since the relationship carries the transformation
    // and also relates shapes. isa() accepts that, whereas is_exactly() tests for a single type.
    EXPECT_TRUE(relationship->isa("representation_relationship_with_transformation"));
    EXPECT_TRUE(relationship->isa("shape_representation_relationship"));
    EXPECT_EQ(reps[1], relationship->ref("rep_1"));
    EXPECT_EQ(reps[0], relationship->ref("rep_2"));
    Instance *transformation = relationship->ref("transformation_operator");
    ASSERT_NE(nullptr, transformation);
    EXPECT_EQ(placements[1], transformation->ref("transform_item_2"));
    // The link reaches the occurrence through a product definition shape:
    // represented_product_relation is the shape, and its definition is the use.
    EXPECT_EQ(uses[0], links[0]->ref("represented_product_relation")->ref("definition"));
    EXPECT_EQ(text(links[0]->ref("represented_product_relation"), "description"), "NAUO PRDDFN");

    // Each occurrence has its classification, officer, date and approval; the first one's values.
    std::vector<std::string> levels;
    for (Instance *a : all("cc_design_security_classification")) {
        Instance *item = a->aggregate("items").ref_at(0);
        // The classifications of the two exported parts are in the same list but apply to
        // formations, so only those whose item is one of the uses are kept.
        if (item == uses[0] || item == uses[1])
            levels.push_back(
                text(a->ref("assigned_security_classification")->ref("security_level"), "name"));
    }
    EXPECT_EQ((std::vector<std::string>{"secret", "confidential"}), levels);
    int guard = 0;
    for (Instance *p : all("person")) guard += text(p, "id") == "guard";
    EXPECT_EQ(guard, 1);
    // Two parts with three approvals each and two uses with one each make 8.
    EXPECT_EQ(2u * 3u + 2u,
              all("cc_design_approval").size()); // DES, VER, SEC of each part; SEC of each use
}

TEST_F(Export, ThePreStepFileModeReusesEachEarlierOccurrenceOnce)
{
    reset_nauo_counter();
    Instance *parent = export_part();
    Instance *child = export_part();
    Instance *earlier = export_design_->create("next_assembly_usage_occurrence");
    earlier->set_string("id", "7");
    earlier->set_ref("relating_product_definition", parent);
    earlier->set_ref("related_product_definition", child);
    // Both exports run within one traversal. The first takes the earlier occurrence, which has the
    // same parent and child; the second must not take it again and creates a new one.
    export_design_->begin_traversal();
    set_pre_step_file_mode();
    export_nauo(nullptr, nullptr, nullptr, nullptr, child, parent, "a", nullptr, table_, count_);
    export_nauo(nullptr, nullptr, nullptr, nullptr, child, parent, "b", nullptr, table_, count_);
    clear_pre_step_file_mode();
    export_design_->end_traversal();
    std::vector<Instance *> uses = all("next_assembly_usage_occurrence");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(earlier, uses[0]);
    // Reusing an occurrence takes no number from the counter, so the first one created gets 1001,
    // and the earlier one keeps its place at the front of the list.
    EXPECT_EQ(text(uses[1], "id"), "1001");
    std::vector<Instance *> links = all("context_dependent_shape_representation");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(earlier, links[0]->ref("represented_product_relation")->ref("definition"));
    // No security data of its own for an occurrence of this mode: only the two parts'.
    EXPECT_EQ(all("cc_design_security_classification").size(), 2u);
}

// The name given is written unchanged as the document's name, and with ".prt" added as its id. The
// type string goes to the document's kind.
TEST_F(Export, ThePartFileDocumentNamesTheFile)
{
    Instance *doc = export_part_document("cad_filename", "bracket", 0);
    ASSERT_NE(nullptr, doc);
    EXPECT_TRUE(doc->is_exactly("document"));
    EXPECT_EQ(text(doc, "id"), "bracket.prt");
    EXPECT_EQ(text(doc, "name"), "bracket");
    EXPECT_EQ(text(doc, "description"), "zq part file name");
    EXPECT_EQ(text(doc->ref("kind"), "product_data_type"), "cad_filename");
}

TEST_F(Export, ThePreStepFileModeTableHasOneEmptyRow)
{
    set_pre_step_file_mode();
    attribute_key *table = nullptr;
    int count = 0;
    build_attribute_key_table(&table, &count);
    // The mode is cleared before the fatal assertion, so a null table cannot leave it on for later
    // tests.
    clear_pre_step_file_mode();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table[0].key, nullptr);
    EXPECT_EQ(table[0].value, nullptr);
    EXPECT_EQ(table[0].default_code, ATTR_DEFAULT_BLANK);
    // The caller owns the table and releases it with free(), not delete.
    free(table);
}

TEST_F(Export, OccurrenceIdsGoOnAcrossPairs)
{
    reset_nauo_counter();
    Instance *d = export_part();
    // The same definition serves as child and parent, because only the id of the occurrence
    // matters here.
    export_nauo(nullptr, nullptr, nullptr, nullptr, d, d, "a", nullptr, table_, count_);
    // A new pair: new store, new design; the counter goes on.
    wfi001();
    wfi000();
    stepkit::Design::destroy(export_design_);
    export_design_ = stepkit::Design::new_design("next");
    export_design_->make_current();
    reset_presentation_caches();
    create_part_lists();
    part_file_list->append(PartFile::create("parts/plate.prt", 2, nullptr));
    d = export_part();
    export_nauo(nullptr, nullptr, nullptr, nullptr, d, d, "b", nullptr, table_, count_);
    // The new design holds just the second occurrence. Its id is 1002 because the first took 1001
    // and neither the new store nor the new design resets the counter.
    EXPECT_EQ(text(only("next_assembly_usage_occurrence"), "id"), "1002");
}

} // namespace
