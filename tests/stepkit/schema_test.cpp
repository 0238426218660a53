// The schema dictionary: coverage of the types the translator dispatches on, attribute layouts
// in Part 21 order, derived slots, complex type names and domain categories.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stepkit/stepkit.h"

using namespace stepkit;

namespace {

// The pointer is looked up again on each call and compared as an identity throughout, so it relies
// on repeated lookups giving the same object. Most tests dereference the result directly, which
// makes the presence of this schema a precondition for them.
const Schema *ccd() { return Schema::find("config_control_design"); }

// Collects the attribute names in layout order. Repeated names are kept and derived slots are not
// filtered out, so comparing the result with a literal list pins the number, order and duplicates
// of the slots together.
std::vector<std::string> slot_names(const TypeInfo *t)
{
    std::vector<std::string> v;
    for (auto &s : t->slots()) v.push_back(s.def->name);
    return v;
}

TEST(Schema, CompiledSchemasAreThere)
{
    // ASSERT ends the test when the lookup fails, so the size check further down is not reached
    // with a schema missing.
    ASSERT_NE(ccd(), nullptr);
    ASSERT_NE(Schema::find("AUTOMOTIVE_DESIGN"), nullptr);
    ASSERT_NE(Schema::find("header_section_schema"), nullptr);
    // An unknown name gives null rather than an empty schema, so a caller can tell that a file's
    // schema is not compiled in.
    EXPECT_EQ(Schema::find("my_schema"), nullptr);
    // The bound is deliberately loose: it catches a dictionary that was cut short without pinning
    // the exact number of entities.
    EXPECT_GT(Schema::find("automotive_design")->entities().size(), 800u);
    // A schema is read once: every finding of it gives the same dictionary.
    EXPECT_EQ(Schema::find("automotive_design"), Schema::find("Automotive_Design"));
    // Pointer equality shows both things at once: the case of the name does not matter, and the
    // second lookup does not build another dictionary.
    EXPECT_EQ(ccd(), Schema::find("CONFIG_CONTROL_DESIGN"));
}

TEST(Schema, KnowsTheTypesTheTranslatorNamesIncludingExtensionEntities)
{
    // Simple and complex type names that the dispatch table and the exporters compare exactly.
    const char *names[] = {
        "b_spline_curve_with_knots_and_rational_b_spline_curve",
        "bezier_curve_and_rational_b_spline_curve",
        "quasi_uniform_curve_and_rational_b_spline_curve",
        "rational_b_spline_curve_and_uniform_curve",
        "b_spline_surface_with_knots_and_rational_b_spline_surface",
        "bezier_surface_and_rational_b_spline_surface",
        "quasi_uniform_surface_and_rational_b_spline_surface",
        "rational_b_spline_surface_and_uniform_surface",
        "length_unit_and_si_unit",
        "conversion_based_unit_and_length_unit",
        "plane_angle_unit_and_si_unit",
        "conversion_based_unit_and_plane_angle_unit",
        "si_unit_and_solid_angle_unit",
        "geometric_representation_context_and_global_uncertainty_assigned_context_and_global_unit_"
        "assigned_context",
        "geometric_representation_context_and_global_unit_assigned_context",
        "bounded_curve_and_surface_curve",
        "brep_with_voids_and_faceted_brep",
        "representation_relationship_with_transformation_and_shape_representation_relationship",
        "next_assembly_usage_occurrence_and_quantified_assembly_component_usage",
        // entity names holding "_and_" stay simple
        "date_and_time",
        "person_and_organization",
        "cc_design_date_and_time_assignment",
        // extension entities
        "styled_item",
        "over_riding_styled_item",
        "colour_rgb",
        "draughting_pre_defined_colour",
        "presentation_layer_assignment",
        "invisibility",
        "measure_representation_item",
        "derived_unit",
        "derived_unit_element",
        "name_attribute",
        "mechanical_design_geometric_presentation_representation",
        "presentation_style_assignment",
        "surface_style_usage",
        "surface_side_style",
        "surface_style_fill_area",
        "fill_area_style",
        "fill_area_style_colour",
        "curve_style",
        "draughting_pre_defined_curve_font",
        "point_style",
        "presentation_style_by_context",
    };
    // The lookup must succeed before the name is read, hence ASSERT. Comparing the text afterwards
    // matters for the complex names: finding a type is not enough, because its own name must also
    // list the parts in the same order as the literal that callers compare with.
    for (const char *n : names) {
        const TypeInfo *t = ccd()->type_named(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_STREQ(t->name(), n);
    }
    // Splitting at "_and_" would turn this name into date and time, and both of those are entities
    // too. The whole name therefore has to win over its parts, and the kind shows which reading
    // was taken.
    EXPECT_EQ(ccd()->type_named("date_and_time")->kind(), InstanceKind::Simple);
    EXPECT_EQ(ccd()->type_named("length_unit_and_si_unit")->kind(), InstanceKind::Complex);
    EXPECT_EQ(ccd()->type_named("no_such_entity"), nullptr);
    // One unknown part makes the whole name unknown. A type made of length_unit alone would be
    // wrong here, since the caller would believe it had found the combination it asked for.
    EXPECT_EQ(ccd()->type_named("length_unit_and_no_such_unit"), nullptr);
}

// Every type name the import dispatch table has a row for (simple and complex) is a type of the
// AP203 dictionary under exactly that name, so that the table's exact name compares can match.
TEST(Schema, EveryDispatchedTypeNameIsATypeOfTheAp203Dictionary)
{
    // Names split over two literals, such as the long geometric_representation_context one, are a
    // single row, because adjacent literals are joined. A comma forgotten between two rows would
    // join them in the same way and compile without complaint.
    static const char *const rows[] = {
        "action",
        "action_assignment",
        "action_directive",
        "action_method",
        "action_request_assignment",
        "action_request_solution",
        "action_request_status",
        "action_status",
        "address",
        "advanced_brep_shape_representation",
        "advanced_face",
        "alternate_product_relationship",
        "application_context",
        "application_context_element",
        "application_protocol_definition",
        "approval",
        "approval_assignment",
        "approval_date_time",
        "approval_person_organization",
        "approval_relationship",
        "approval_role",
        "approval_status",
        "area_measure_with_unit",
        "area_unit",
        "area_unit_and_si_unit",
        "assembly_component_usage",
        "assembly_component_usage_substitute",
        "axis1_placement",
        "axis2_placement_2d",
        "axis2_placement_3d",
        "b_spline_curve",
        "b_spline_curve_with_knots",
        "b_spline_curve_with_knots_and_rational_b_spline_curve",
        "b_spline_surface",
        "b_spline_surface_with_knots",
        "b_spline_surface_with_knots_and_rational_b_spline_surface",
        "bezier_curve",
        "bezier_curve_and_rational_b_spline_curve",
        "bezier_surface",
        "bezier_surface_and_rational_b_spline_surface",
        "boundary_curve",
        "bounded_curve",
        "bounded_surface",
        "brep_with_voids",
        "brep_with_voids_and_faceted_brep",
        "calendar_date",
        "cartesian_point",
        "cartesian_transformation_operator",
        "cartesian_transformation_operator_2d",
        "cartesian_transformation_operator_3d",
        "cc_design_approval",
        "cc_design_certification",
        "cc_design_contract",
        "cc_design_date_and_time_assignment",
        "cc_design_person_and_organization_assignment",
        "cc_design_security_classification",
        "cc_design_specification_reference",
        "certification",
        "certification_assignment",
        "certification_type",
        "change",
        "change_request",
        "circle",
        "closed_shell",
        "composite_curve",
        "composite_curve_on_surface",
        "composite_curve_segment",
        "configuration_design",
        "configuration_effectivity",
        "configuration_item",
        "conic",
        "conical_surface",
        "connected_edge_set",
        "connected_face_set",
        "context_dependent_shape_representation",
        "context_dependent_unit",
        "contract",
        "contract_assignment",
        "contract_type",
        "conversion_based_unit",
        "conversion_based_unit_and_length_unit",
        "conversion_based_unit_and_plane_angle_unit",
        "coordinated_universal_time_offset",
        "curve",
        "curve_bounded_surface",
        "curve_replica",
        "cylindrical_surface",
        "date",
        "date_and_time",
        "date_and_time_assignment",
        "date_time_role",
        "dated_effectivity",
        "definitional_representation",
        "degenerate_pcurve",
        "degenerate_toroidal_surface",
        "design_context",
        "design_make_from_relationship",
        "dimensional_exponents",
        "directed_action",
        "direction",
        "document",
        "document_reference",
        "document_relationship",
        "document_type",
        "document_usage_constraint",
        "document_with_class",
        "edge",
        "edge_based_wireframe_model",
        "edge_based_wireframe_shape_representation",
        "edge_curve",
        "edge_loop",
        "effectivity",
        "elementary_surface",
        "ellipse",
        "evaluated_degenerate_pcurve",
        "executed_action",
        "face",
        "face_bound",
        "face_outer_bound",
        "face_surface",
        "faceted_brep",
        "faceted_brep_shape_representation",
        "functionally_defined_transformation",
        "geometric_curve_set",
        "geometric_representation_context",
        "geometric_representation_context_and_global_uncertainty_assigned_context_and_global_unit_"
        "assigned_context",
        "geometric_representation_context_and_global_unit_assigned_context",
        "geometric_representation_item",
        "geometric_set",
        "geometrically_bounded_surface_shape_representation",
        "geometrically_bounded_wireframe_shape_representation",
        "global_uncertainty_assigned_context",
        "global_unit_assigned_context",
        "hyperbola",
        "intersection_curve",
        "item_defined_transformation",
        "length_measure_with_unit",
        "length_unit",
        "length_unit_and_si_unit",
        "line",
        "local_time",
        "loop",
        "lot_effectivity",
        "manifold_solid_brep",
        "manifold_surface_shape_representation",
        "mapped_item",
        "mass_measure_with_unit",
        "mass_unit",
        "measure_with_unit",
        "mechanical_context",
        "named_unit",
        "next_assembly_usage_occurrence",
        "next_assembly_usage_occurrence_and_quantified_assembly_component_usage",
        "offset_curve_2d",
        "offset_curve_3d",
        "offset_surface",
        "open_shell",
        "ordinal_date",
        "organization",
        "organization_relationship",
        "organizational_address",
        "organizational_project",
        "oriented_closed_shell",
        "oriented_edge",
        "oriented_face",
        "oriented_open_shell",
        "oriented_path",
        "outer_boundary_curve",
        "parabola",
        "parametric_representation_context",
        "path",
        "pcurve",
        "person",
        "person_and_organization",
        "person_and_organization_assignment",
        "person_and_organization_role",
        "personal_address",
        "placement",
        "plane",
        "plane_angle_measure_with_unit",
        "plane_angle_unit",
        "plane_angle_unit_and_si_unit",
        "point",
        "point_on_curve",
        "point_on_surface",
        "point_replica",
        "poly_loop",
        "polyline",
        "product",
        "product_category",
        "product_category_relationship",
        "product_concept",
        "product_concept_context",
        "product_context",
        "product_definition",
        "product_definition_context",
        "product_definition_effectivity",
        "product_definition_formation",
        "product_definition_formation_with_specified_source",
        "product_definition_relationship",
        "product_definition_shape",
        "product_definition_usage",
        "product_definition_with_associated_documents",
        "product_related_product_category",
        "product_type",
        "promissory_usage_occurrence",
        "property_definition",
        "property_definition_representation",
        "quantified_assembly_component_usage",
        "quasi_uniform_curve",
        "quasi_uniform_curve_and_rational_b_spline_curve",
        "quasi_uniform_surface",
        "quasi_uniform_surface_and_rational_b_spline_surface",
        "rational_b_spline_curve",
        "rational_b_spline_curve_and_uniform_curve",
        "rational_b_spline_surface",
        "rational_b_spline_surface_and_uniform_surface",
        "rectangular_composite_surface",
        "rectangular_trimmed_surface",
        "reparametrised_composite_curve_segment",
        "representation",
        "representation_context",
        "representation_item",
        "representation_map",
        "representation_relationship",
        "representation_relationship_with_transformation",
        "representation_relationship_with_transformation_and_shape_representation_relationship",
        "seam_curve",
        "security_classification",
        "security_classification_assignment",
        "security_classification_level",
        "serial_numbered_effectivity",
        "shape_aspect",
        "shape_aspect_relationship",
        "shape_definition_representation",
        "shape_representation",
        "shape_representation_relationship",
        "shell_based_surface_model",
        "shell_based_wireframe_model",
        "shell_based_wireframe_shape_representation",
        "si_unit",
        "si_unit_and_solid_angle_unit",
        "solid_angle_measure_with_unit",
        "solid_angle_unit",
        "solid_model",
        "specified_higher_usage_occurrence",
        "spherical_surface",
        "start_request",
        "start_work",
        "supplied_part_relationship",
        "surface",
        "surface_curve",
        "surface_of_linear_extrusion",
        "surface_of_revolution",
        "surface_patch",
        "surface_replica",
        "swept_surface",
        "topological_representation_item",
        "toroidal_surface",
        "trimmed_curve",
        "uncertainty_measure_with_unit",
        "uniform_curve",
        "uniform_surface",
        "vector",
        "versioned_action_request",
        "vertex",
        "vertex_loop",
        "vertex_point",
        "vertex_shell",
        "volume_measure_with_unit",
        "volume_unit",
        "week_of_year_and_day_date",
        "wire_shell",
    };
    // Pins the number of rows, so a lost row or two rows joined by a missing comma shows up here.
    // Change the number together with the list.
    EXPECT_EQ(sizeof rows / sizeof rows[0], 273u);
    for (const char *n : rows) {
        const TypeInfo *t = ccd()->type_named(n);
        // product_type belongs to an AP214 draft edition that no compiled schema holds; files that
        // carry it are read with it as a generic instance.
        if (std::string(n) == "product_type") {
            // The absence is itself checked: if a compiled schema change brings this entity in,
            // the test fails and the exception has to be removed.
            EXPECT_EQ(t, nullptr);
            continue;
        }
        // EXPECT lets the loop go on, so one run reports every missing name. That is why the name
        // comparison below needs its own null test.
        EXPECT_NE(t, nullptr) << n;
        if (t) {
            EXPECT_STREQ(t->name(), n);
        }
    }
}

TEST(Schema, ComplexNameIsSortedLeavesWhateverTheOrderGiven)
{
    // The parts are given in the wrong order on purpose. The type found is still called
    // length_unit_and_si_unit, so a name that was looked up need not equal the name of the type it
    // returns.
    const TypeInfo *a = ccd()->type_named("si_unit_and_length_unit");
    // Three entities go in but only two count as leaves: named_unit is a supertype of the other
    // two and drops out. The set therefore describes the same type as the two-part name above, and
    // the result must be the same pointer, not just an equal type.
    const TypeInfo *b = ccd()->complex_type(
        {ccd()->entity("named_unit"), ccd()->entity("si_unit"), ccd()->entity("length_unit")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a->name(), "length_unit_and_si_unit");
    // One leaf with its supertypes is the simple type.
    EXPECT_EQ(ccd()->complex_type({ccd()->entity("curve"), ccd()->entity("line")}),
              ccd()->simple_type(ccd()->entity("line")));
}

// Simple types are made when first asked for: whatever the order they are asked in, each
// entity has one, at the entity's own index, and types made of several entities come after
// every entity's.
TEST(Schema, EveryEntityHasOneSimpleTypeAtItsIndex)
{
    // Runs over three dictionaries because index positions belong to one schema: the same index in
    // another schema may be a different entity.
    for (const char *name :
         {"config_control_design", "automotive_design", "header_section_schema"}) {
        SCOPED_TRACE(name);
        const Schema *s = Schema::find(name);
        ASSERT_NE(s, nullptr);
        const auto &all = s->entities();
        // Holds before this loop has asked for any simple type, so the count already covers a
        // place for each entity. It is a lower bound because complex types made by earlier
        // lookups, perhaps in other tests of the same run, add to it.
        ASSERT_GE(s->type_count(), all.size());
        // Subtypes first (the file's order reversed), then each once more through type_at.
        for (size_t k = all.size(); k-- > 0;) {
            const EntityDef *e = all[k];
            const TypeInfo *t = s->simple_type(e);
            ASSERT_NE(t, nullptr) << e->name;
            EXPECT_EQ(t->index(), e->index) << e->name;
            EXPECT_EQ(t->kind(), InstanceKind::Simple) << e->name;
            EXPECT_STREQ(t->name(), e->name);
            // A simple type has exactly one leaf, the entity itself. Its supertypes are not
            // leaves, although isa answers true for them, as the next check shows.
            EXPECT_EQ(t->leaves(), std::vector<const EntityDef *>{e}) << e->name;
            for (const EntityDef *super : e->supers) EXPECT_TRUE(t->isa(super)) << e->name;
        }
        // The second pass goes forward and reaches the types by index. It must meet the same
        // objects that the backward pass made, so neither the order nor the way of asking creates
        // a second type.
        for (const EntityDef *e : all)
            EXPECT_EQ(s->type_at(e->index), s->simple_type(e)) << e->name;
        // Valid indexes run from 0 to type_count() - 1. The first one past the end gives null, so
        // a loop over the types can be bounded by either the count or the null.
        EXPECT_EQ(s->type_at(s->type_count()), nullptr);
    }
    const TypeInfo *unit = ccd()->type_named("length_unit_and_si_unit");
    ASSERT_NE(unit, nullptr);
    // Indexes below the number of entities are kept for simple types. With N entities, those use 0
    // to N - 1 and a complex type gets N or higher, so an entity's index stays valid as a type
    // index however many complex types are added.
    EXPECT_GE(unit->index(), ccd()->entities().size());
    EXPECT_EQ(ccd()->type_at(unit->index()), unit);
}

TEST(Schema, SimpleLayoutIsSupertypesFirst)
{
    // Values in a file are matched to slots by position, so this order is what gives them meaning.
    // Here name comes from representation_item, the next five from b_spline_curve, and the last
    // three from the entity itself.
    EXPECT_EQ(slot_names(ccd()->type_named("b_spline_curve_with_knots")),
              (std::vector<std::string>{"name", "degree", "control_points_list", "curve_form",
                                        "closed_curve", "self_intersect", "knot_multiplicities",
                                        "knots", "knot_spec"}));
    // The entity declares no attributes of its own, so its whole layout is inherited: name, then
    // bounds from face, then the two attributes of face_surface.
    EXPECT_EQ(slot_names(ccd()->type_named("advanced_face")),
              (std::vector<std::string>{"name", "bounds", "face_geometry", "same_sense"}));
    // Two supertypes with a 'name' each: both kept, in declaration order.
    EXPECT_EQ(slot_names(ccd()->type_named("cartesian_transformation_operator_3d")),
              (std::vector<std::string>{"name", "name", "description", "axis1", "axis2",
                                        "local_origin", "scale", "axis3"}));
    const TypeInfo *op = ccd()->type_named("cartesian_transformation_operator_3d");
    // A bare name finds the first slot that carries it. The second name slot can only be reached
    // by putting the declaring entity in front, which gives 1 instead of 0.
    EXPECT_EQ(op->find_slot("name"), 0);
    EXPECT_EQ(op->find_slot("functionally_defined_transformation.name"), 1);
    // Not found is -1, not 0, because 0 is a valid slot. Callers must test the sign before they
    // use the result as an index.
    EXPECT_EQ(op->find_slot("no_such"), -1);
}

TEST(Schema, ComplexLayoutFollowsPartialsInByteOrder)
{
    // A complex type is laid out by segments, one for each entity involved, supertypes included.
    // The two leaves here bring in five supertypes, and a supertype that both share, such as
    // bounded_curve, appears once.
    const TypeInfo *t = ccd()->type_named("b_spline_curve_with_knots_and_rational_b_spline_curve");
    std::vector<std::string> segs;
    // The case used for sorting changes the result. After the shared B, upper case compares O
    // (0x4F) with underscore (0x5F), so BOUNDED_CURVE comes first. In lower case, o is 0x6F and
    // would sort after the underscore, swapping the first two segments and misplacing their
    // values.
    for (auto &s : t->segments()) segs.push_back(s.name);
    // Upper-case byte order, as the partials are written: BOUNDED_CURVE before B_SPLINE_CURVE.
    EXPECT_EQ(segs, (std::vector<std::string>{"bounded_curve", "b_spline_curve",
                                              "b_spline_curve_with_knots", "curve",
                                              "geometric_representation_item",
                                              "rational_b_spline_curve", "representation_item"}));
    // representation_item sorts last and declares only name, so name is the final slot here,
    // whereas in a simple type of the same family it is the first. Code must not assume that name
    // is slot 0. The std::string makes this a comparison of texts rather than of pointers.
    EXPECT_EQ(t->slots().back().def->name, std::string("name"));
    // Any result from 0 up will do: the check is that the rational part's attribute can be found
    // in the combined layout, wherever its segment falls.
    EXPECT_GE(t->find_slot("weights_data"), 0);
    EXPECT_TRUE(t->isa(ccd()->entity("curve")));
    EXPECT_TRUE(t->isa(ccd()->entity("rational_b_spline_curve")));
    EXPECT_FALSE(t->isa(ccd()->entity("surface")));
}

// A subtype can redeclare an inherited attribute as computed. The slot stays in the layout, since
// a Part 21 file still holds a position for it, written as an asterisk, and only the derived flag
// changes. Dropping the slot would shift the values after it.
TEST(Schema, RedeclaredAttributesAreDerived)
{
    struct Case {
        // Complex names are included because the redeclaration then crosses segments: dimensions
        // is declared by named_unit but derived by si_unit. With conversion_based_unit in place of
        // si_unit nothing redeclares it, so the same attribute must be read from the file.
        const char *type;
        const char *attr;
        bool derived;
    } cases[] = {
        {"si_unit", "dimensions", true},
        {"length_unit_and_si_unit", "dimensions", true},
        {"conversion_based_unit_and_length_unit", "dimensions", false},
        {"oriented_edge", "edge_start", true},
        {"oriented_edge", "edge_element", false},
        {"oriented_closed_shell", "cfs_faces", true},
        {"oriented_face", "bounds", true},
    };
    for (auto &c : cases) {
        const TypeInfo *t = ccd()->type_named(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        int k = t->find_slot(c.attr);
        // Checks two things: the name is known, so k can index the slots below, and a derived
        // attribute has not been removed from the layout.
        ASSERT_GE(k, 0) << c.type << "." << c.attr;
        EXPECT_EQ(t->slots()[k].derived, c.derived) << c.type << "." << c.attr;
    }
}

TEST(Schema, DomainsAndCategories)
{
    const TypeInfo *t = ccd()->type_named("b_spline_surface_with_knots");
    // The attribute must exist in the type, because the result of find_slot is used as an index
    // without looking for -1.
    auto cat = [&](const char *a) { return t->slots()[t->find_slot(a)].def->domain->category(); };
    EXPECT_EQ(cat("name"), kCatString); // label, a defined type over STRING
    EXPECT_EQ(cat("u_degree"), kCatInteger);
    EXPECT_EQ(cat("control_points_list"), kCatAggregate);
    EXPECT_EQ(cat("surface_form"), kCatEnumeration);
    // u_closed is LOGICAL, which has unknown as a third value besides true and false, so it must
    // not fall into the category of BOOLEAN.
    EXPECT_EQ(cat("u_closed"), kCatLogical);
    // Follows the nested type by hand, one base at a time: list, then list, then the entity.
    // category() reports only the outermost layer, so code that needs the element type has to walk
    // base itself.
    const TypeDef *cpl = t->slots()[t->find_slot("control_points_list")].def->domain;
    EXPECT_EQ(cpl->agg, AggKind::List);
    EXPECT_EQ(cpl->base->kind, TypeKind::Aggregate); // list of list
    EXPECT_EQ(cpl->base->base->category(), kCatEntity);
    const TypeInfo *mwu = ccd()->type_named("measure_with_unit");
    EXPECT_EQ(mwu->slots()[mwu->find_slot("value_component")].def->domain->category(), kCatSelect);
    const TypeDef *form = ccd()->type("b_spline_surface_form");
    ASSERT_NE(form, nullptr);
    // The length is passed separately, 11 for this text, so an item can be looked up in the middle
    // of a file buffer that has no terminator there. The match ignores case and returns the
    // dictionary's lower-case spelling, not the caller's text.
    EXPECT_STREQ(form->find_item("UNSPECIFIED", 11), "unspecified");
    EXPECT_EQ(form->find_item("BOGUS", 5), nullptr);
    // Every primitive category is at most 17 and every compound one above it.
    for (Category c : {kCatInteger, kCatReal, kCatNumber, kCatString, kCatBoolean, kCatLogical,
                       kCatBinary, kCatEnumeration})
        EXPECT_LE(c, 17);
    // One comparison with 17 is thus enough to tell a value that stands alone from one that refers
    // to or contains others. Any category added to the enumeration has to be numbered on the
    // correct side of this limit.
    for (Category c : {kCatEntity, kCatSelect, kCatAggregate}) EXPECT_GT(c, 17);
}

TEST(Schema, SubtypesAndSupertypes)
{
    const EntityDef *sr = ccd()->entity("shape_representation");
    const EntityDef *ab = ccd()->entity("advanced_brep_shape_representation");
    EXPECT_TRUE(ab->is_subtype_of(sr));
    // The relation has a direction, so the reverse question must be false; a test that only
    // checked for a link between the two would pass both ways.
    EXPECT_FALSE(sr->is_subtype_of(ab));
    bool listed = false;
    // The link is stored at both ends. is_subtype_of was asked from the subtype, while this looks
    // for the subtype in the list of its supertype. The comparison binds tighter than |=, so
    // listed stays true once a match is seen.
    for (auto *s : sr->subs) listed |= s == ab;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(ccd()->entity("styled_item")->is_subtype_of(ccd()->entity("representation_item")));
    EXPECT_EQ(ccd()->entity("CARTESIAN_POINT"), ccd()->entity("cartesian_point"));
}

// Names that differ only by case, or where one is the start of another, find each its own
// definition; in every dictionary each entity declares its own attributes and is listed among
// the subtypes of each of its supertypes.
TEST(Schema, NamesDifferingByCaseOrPrefixFindTheirOwnDefinitions)
{
    // Each name is looked up both as an entity and as a named type, and both answers are stated. A
    // null therefore demands that nothing is found, which catches a lookup that strays into the
    // other kind.
    struct Case {
        const char *schema, *name;
        const char *entity; // the entity found (null: none)
        const char *type;   // the named type found (null: none)
    };
    // The near misses come in both directions: product_def is too short for product_definition and
    // product_definitions is one letter too long. Length_Measure must stop at the named type and
    // not run on to the entity length_measure_with_unit, which begins with the same text.
    const std::vector<Case> cases = {
        {"config_control_design", "product", "product", nullptr},
        {"config_control_design", "PRODUCT_Definition", "product_definition", nullptr},
        {"config_control_design", "product_definition_formation", "product_definition_formation",
         nullptr},
        {"config_control_design", "product_def", nullptr, nullptr},
        {"config_control_design", "product_definitions", nullptr, nullptr},
        {"config_control_design", "Length_Measure", nullptr, "length_measure"},
        {"config_control_design", "length_measure_with_unit", "length_measure_with_unit", nullptr},
        {"config_control_design", "positive_LENGTH_measure", nullptr, "positive_length_measure"},
        {"config_control_design", "length", nullptr, nullptr},
        {"automotive_design", "Shape_Representation", "shape_representation", nullptr},
        {"automotive_design", "shape_representation_relationship",
         "shape_representation_relationship", nullptr},
        {"header_section_schema", "FILE_NAME", "file_name", nullptr},
        {"header_section_schema", "file", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.schema) + " " + c.name);
        const Schema *s = Schema::find(c.schema);
        ASSERT_NE(s, nullptr);
        const EntityDef *e = s->entity(c.name);
        // A null becomes "-", so found and expected are compared as text and a failure prints the
        // wrong name instead of an address. No entity or type can be called that, since EXPRESS
        // identifiers start with a letter.
        EXPECT_EQ(e ? std::string(e->name) : "-", c.entity ? c.entity : "-");
        const TypeDef *t = s->type(c.name);
        EXPECT_EQ(t ? std::string(t->name) : "-", c.type ? c.type : "-");
    }
    for (const char *name :
         {"config_control_design", "automotive_design", "header_section_schema"}) {
        const Schema *s = Schema::find(name);
        size_t attrs = 0;
        for (const EntityDef *e : s->entities()) {
            EXPECT_EQ(s->entity(e->name), e);
            // Only the letters a to z are changed; digits and underscores stay, so
            // axis2_placement_3d becomes AXIS2_PLACEMENT_3D. The spelling must lead back to the
            // very same definition, for each entity and not just the samples above.
            std::string upper(e->name);
            for (char &ch : upper)
                if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
            EXPECT_EQ(s->entity(upper.c_str()), e) << upper;
            // Every slot of the entity's type is found by its name, at the first slot of the name.
            const TypeInfo *t = s->simple_type(e);
            for (size_t k = 0; k < t->slots().size(); ++k) {
                const char *slot = t->slots()[k].def->name;
                // Finds the expected slot by a plain scan, independently of find_slot. The scan
                // needs no bound because slot k itself matches and stops it at the latest. For a
                // second name at k = 1 it stops at 0, the slot a bare name must give.
                size_t first = 0;
                while (std::strcmp(t->slots()[first].def->name, slot) != 0) ++first;
                EXPECT_EQ(t->find_slot(slot), (int)first) << e->name << "." << slot;
            }
            // attrs holds only what the entity declares itself, while inherited attributes appear
            // in the slots of its type. The owner pointer is what ties an attribute to its
            // declaring entity.
            for (const AttrDef &a : e->attrs) EXPECT_EQ(a.owner, e) << e->name << "." << a.name;
            attrs += e->attrs.size();
            // Checks the opposite direction of the supers links, for direct supertypes: an entity
            // missing from the list of its supertype would be skipped by code that walks down the
            // hierarchy.
            for (const EntityDef *sup : e->supers) {
                bool listed = false;
                for (const EntityDef *sub : sup->subs) listed |= sub == e;
                EXPECT_TRUE(listed) << e->name << " under " << sup->name;
            }
        }
        // Without this, a dictionary whose entities had lost their attributes would pass, because
        // the loops above would have nothing to check.
        EXPECT_GT(attrs, 0u) << name;
    }
}

// In every dictionary an attribute's domain is what its declaration names: a named type is that
// type's one definition, a reference to an entity is the one domain made for that name and
// points at the entity of that name (at none for a name the dictionary lacks), a primitive is one
// definition for its category, and each aggregate is a type of its own over an element domain,
// with its declared bounds.
TEST(Schema, AttributeDomainsAreTheDefinitionsTheirDeclarationsName)
{
    for (const char *name :
         {"config_control_design", "automotive_design", "header_section_schema"}) {
        SCOPED_TRACE(name);
        const Schema *s = Schema::find(name);
        ASSERT_NE(s, nullptr);
        // These containers are made anew for each schema, so a definition has to be unique within
        // its own dictionary only; nothing is demanded between two schemas.
        std::map<std::string, const TypeDef *> refs;
        std::map<int, const TypeDef *> prims;
        std::set<const TypeDef *> aggregates;
        size_t named = 0;
        // std::function gives the lambda a name it can call, which the recursion into aggregate
        // elements needs. It returns void because a fatal gtest assertion can only be used in such
        // a function.
        std::function<void(const TypeDef *, const std::string &)> walk =
            [&](const TypeDef *d, const std::string &where) {
                // A failure here leaves only the current call, which keeps the null from being
                // read in the switch; the other attributes are still walked.
                ASSERT_NE(d, nullptr) << where;
                switch (d->kind) {
                    case TypeKind::Entity:
                        // When the dictionary lacks the named entity, both sides are null and the
                        // check passes, so an unresolved reference is accepted but a wrongly
                        // resolved one is not.
                        EXPECT_EQ(d->entity, s->entity(d->name)) << where;
                        if (d->entity) {
                            EXPECT_STREQ(d->entity->name, d->name) << where;
                        }
                        // emplace does not overwrite, so the map keeps the first domain seen for a
                        // name. The first cartesian_point reference stores its pointer and
                        // compares with itself; later ones compare with that stored pointer and
                        // fail if a second domain was made for the name.
                        EXPECT_EQ(refs.emplace(d->name, d).first->second, d) << where;
                        break;
                    case TypeKind::Primitive:
                        EXPECT_EQ(prims.emplace(d->prim, d).first->second, d) << where;
                        break;
                    case TypeKind::Aggregate:
                        // The opposite rule from the two cases above: insert reports false when
                        // the pointer was already there, so two attributes using one aggregate
                        // object fail even if their bounds are alike.
                        EXPECT_TRUE(aggregates.insert(d).second) << where << " shares an aggregate";
                        // An upper bound of -1 means no limit, as in LIST [2:?], stored as 2 and
                        // -1. It has to be tested first, since -1 is below the lower bound and the
                        // plain comparison would reject it.
                        EXPECT_TRUE(d->upper == -1 || d->upper >= d->lower) << where;
                        // For a list of lists this runs twice, so both levels are checked and the
                        // message ends in "element element", which tells which level failed.
                        walk(d->base, where + " element");
                        break;
                    default:
                        // Takes the defined, enumeration and select types. The pointer must be the
                        // one found by name, and the walk stops there without following the
                        // definition's base.
                        EXPECT_EQ(s->type(d->name), d) << where;
                        ++named;
                        break;
                }
            };
        // Walks the declared attributes, not the slots. Slots repeat inherited attributes in each
        // subtype, so an aggregate would be met again and wrongly reported as shared.
        for (const EntityDef *e : s->entities())
            for (const AttrDef &a : e->attrs) walk(a.domain, std::string(e->name) + "." + a.name);
        // Shows that the walk really reached named types, so the default branch cannot pass merely
        // by never running.
        EXPECT_GT(named, 0u);
        // The header schema's entities refer to none.
        if (std::string(name) != "header_section_schema") {
            EXPECT_GT(refs.size(), 50u);
        }
    }
    // Domains as declared: the outer aggregate's kind and bounds (None where there is none), and
    // what the innermost element names, a named type or an entity.
    struct Case {
        const char *entity, *attr;
        AggKind agg;
        // Compared only when the attribute is an aggregate. In the rows with AggKind::None, the 0
        // and -1 merely fill the places.
        int lower, upper;
        const char *element;
        TypeKind kind;
    } cases[] = {
        {"b_spline_curve", "control_points_list", AggKind::List, 2, -1, "cartesian_point",
         TypeKind::Entity},
        {"b_spline_surface", "control_points_list", AggKind::List, 2, -1, "cartesian_point",
         TypeKind::Entity},
        {"connected_face_set", "cfs_faces", AggKind::Set, 1, -1, "face", TypeKind::Entity},
        {"cartesian_point", "coordinates", AggKind::List, 1, 3, "length_measure",
         TypeKind::Defined},
        {"b_spline_curve", "curve_form", AggKind::None, 0, -1, "b_spline_curve_form",
         TypeKind::Enumeration},
        {"b_spline_curve_with_knots", "knot_spec", AggKind::None, 0, -1, "knot_type",
         TypeKind::Enumeration},
        {"measure_with_unit", "value_component", AggKind::None, 0, -1, "measure_value",
         TypeKind::Select},
        {"measure_with_unit", "unit_component", AggKind::None, 0, -1, "unit", TypeKind::Select},
        {"representation_item", "name", AggKind::None, 0, -1, "label", TypeKind::Defined},
        {"product", "id", AggKind::None, 0, -1, "identifier", TypeKind::Defined},
        {"oriented_edge", "edge_element", AggKind::None, 0, -1, "edge", TypeKind::Entity},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entity) + "." + c.attr);
        const EntityDef *e = ccd()->entity(c.entity);
        ASSERT_NE(e, nullptr);
        const TypeDef *d = nullptr;
        // Searches only the entity's own attributes, so a row must name the entity that declares
        // the attribute, not a subtype that inherits it. A wrong row leaves d null and is stopped
        // by the assertion below.
        for (const AttrDef &a : e->attrs)
            if (std::string(a.name) == c.attr) d = a.domain;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->agg, c.agg);
        if (c.agg != AggKind::None) {
            EXPECT_EQ(d->lower, c.lower);
            EXPECT_EQ(d->upper, c.upper);
        }
        while (d->kind == TypeKind::Aggregate) d = d->base;
        // By now d has moved past all aggregate levels, so for b_spline_surface it stands on the
        // point reference two levels down. It does not go through defined types: coordinates ends
        // at length_measure, not at the number beneath it.
        EXPECT_EQ(d->kind, c.kind);
        EXPECT_STREQ(d->name, c.element);
        if (c.kind == TypeKind::Entity) {
            EXPECT_EQ(d->entity, ccd()->entity(c.element));
        }
    }
}

// A text has one interned pointer wherever it comes from: the dictionaries' names (entities,
// attributes, named types, enumeration and select items) give back their own pointers when a
// copy is interned, texts of no dictionary keep theirs while thousands more are added, and
// every interned text ends where it should.
TEST(Schema, InterningATextGivesOnePointerForItWhereverItComesFrom)
{
    // The copy gives the text a different address, so intern cannot succeed by handing back its
    // argument. Only a table that already holds the dictionary's own pointer for this text passes,
    // which is what lets names be compared by address.
    auto same = [](const char *held) {
        std::string copy(held);
        return intern(copy.data(), copy.size()) == held;
    };
    size_t items = 0;
    for (const char *name :
         {"config_control_design", "automotive_design", "header_section_schema"}) {
        SCOPED_TRACE(name);
        const Schema *s = Schema::find(name);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(same(s->name()));
        for (const EntityDef *e : s->entities()) {
            EXPECT_TRUE(same(e->name)) << e->name;
            for (const AttrDef &a : e->attrs) {
                EXPECT_TRUE(same(a.name)) << e->name << "." << a.name;
                const TypeDef *t = a.domain;
                // Peels off aggregates and defined types until an enumeration, select, entity,
                // primitive or null is reached. For a list of length_measure it passes the list,
                // checks the name length_measure, then goes on to what that is based on.
                while (t && (t->kind == TypeKind::Aggregate || t->kind == TypeKind::Defined)) {
                    if (t->kind == TypeKind::Defined) {
                        EXPECT_TRUE(same(t->name)) << t->name;
                    }
                    t = t->base;
                }
                // A chain may end without a base; there is then nothing left to check, and reading
                // t->kind below would fail.
                if (!t) continue;
                if (t->kind == TypeKind::Enumeration || t->kind == TypeKind::Select) {
                    EXPECT_TRUE(same(t->name)) << t->name;
                }
                // An enumeration used by several attributes is visited once for each use, so items
                // counts visits, not distinct items. The total below only has to show that this
                // loop ran often.
                for (const char *item : t->items) {
                    EXPECT_TRUE(same(item)) << t->name << " " << item;
                    ++items;
                }
            }
        }
    }
    EXPECT_GT(items, 100u);
    // Enumeration items found from a file's text are the dictionary's own.
    const TypeDef *form = ccd()->type("b_spline_curve_form");
    ASSERT_NE(form, nullptr);
    // Looks the item up in upper case, as files write it, with its length of 13. Interning the
    // lower-case text afterwards must give the same address, so code may compare an enumeration
    // value by pointer, whichever way it was obtained.
    const char *item = form->find_item("POLYLINE_FORM", 13);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(intern("polyline_form", 13), item);
    // Texts of no dictionary, many more than the table first holds, some prefixes of others and
    // of dictionary names, and the empty text.
    std::vector<std::string> texts{"", "produc", "product_", "polyline_form_x"};
    // The multiplier keeps the numbers distinct and makes some texts the start of others: k = 1
    // gives made_up_7919 and k = 10 gives made_up_79190. A table that compared only the shorter
    // length would mix these up.
    for (int k = 0; k < 20000; ++k) texts.push_back("made_up_" + std::to_string(k * 7919));
    std::vector<const char *> first;
    // All texts are added before any is checked. Checking inside this loop would miss a pointer
    // that was good when returned but went stale when the table grew later.
    for (const std::string &t : texts) first.push_back(intern(t.data(), t.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
        // Building a string from the bare pointer reads up to the terminator, so this fails if the
        // stored text has no end of its own or was changed since.
        ASSERT_EQ(std::string(first[k]), texts[k]);
        ASSERT_EQ(intern(texts[k].data(), texts[k].size()), first[k]) << texts[k];
        // The first text has no neighbour before it. The texts all differ, so equal neighbouring
        // pointers would mean that two texts were merged.
        if (k) {
            ASSERT_NE(first[k], first[k - 1]);
        }
    }
    // The length decides, not the terminator: the first 7 bytes of product_definition are product.
    // A part of a longer buffer can thus be interned in place, and it gives the dictionary's own
    // pointer, as the next check confirms.
    EXPECT_EQ(intern("product_definition", 7), intern("product", 7));
    EXPECT_EQ(intern("product", 7), ccd()->entity("product")->name);
}

} // namespace
