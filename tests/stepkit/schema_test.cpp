// The schema dictionary: coverage of the types the translator dispatches on, attribute layouts
// in Part 21 order, derived slots, complex type names and domain categories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stepkit/stepkit.h"

using namespace stepkit;

namespace {

const Schema* ccd() { return Schema::find("config_control_design"); }

std::vector<std::string> slot_names(const TypeInfo* t) {
  std::vector<std::string> v;
  for (auto& s : t->slots()) v.push_back(s.def->name);
  return v;
}

TEST(Schema, CompiledSchemasAreThere) {
  ASSERT_NE(ccd(), nullptr);
  ASSERT_NE(Schema::find("AUTOMOTIVE_DESIGN"), nullptr);
  ASSERT_NE(Schema::find("header_section_schema"), nullptr);
  EXPECT_EQ(Schema::find("my_schema"), nullptr);
  EXPECT_GT(Schema::find("automotive_design")->entities().size(), 800u);
}

TEST(Schema, KnowsTheTypesTheTranslatorNamesIncludingExtensionEntities) {
  // Simple and complex type names that the dispatch table and the exporters compare exactly.
  const char* names[] = {
      "b_spline_curve_with_knots_and_rational_b_spline_curve",
      "bezier_curve_and_rational_b_spline_curve",
      "quasi_uniform_curve_and_rational_b_spline_curve",
      "rational_b_spline_curve_and_uniform_curve",
      "b_spline_surface_with_knots_and_rational_b_spline_surface",
      "bezier_surface_and_rational_b_spline_surface",
      "quasi_uniform_surface_and_rational_b_spline_surface",
      "rational_b_spline_surface_and_uniform_surface",
      "length_unit_and_si_unit", "conversion_based_unit_and_length_unit",
      "plane_angle_unit_and_si_unit", "conversion_based_unit_and_plane_angle_unit",
      "si_unit_and_solid_angle_unit",
      "geometric_representation_context_and_global_uncertainty_assigned_context_and_global_unit_assigned_context",
      "geometric_representation_context_and_global_unit_assigned_context",
      "bounded_curve_and_surface_curve", "brep_with_voids_and_faceted_brep",
      "representation_relationship_with_transformation_and_shape_representation_relationship",
      "next_assembly_usage_occurrence_and_quantified_assembly_component_usage",
      // entity names holding "_and_" stay simple
      "date_and_time", "person_and_organization", "cc_design_date_and_time_assignment",
      // extension entities
      "styled_item", "over_riding_styled_item", "colour_rgb", "draughting_pre_defined_colour",
      "presentation_layer_assignment", "invisibility", "measure_representation_item",
      "derived_unit", "derived_unit_element", "name_attribute",
      "mechanical_design_geometric_presentation_representation", "presentation_style_assignment",
      "surface_style_usage", "surface_side_style", "surface_style_fill_area", "fill_area_style",
      "fill_area_style_colour", "curve_style", "draughting_pre_defined_curve_font",
      "point_style", "presentation_style_by_context",
  };
  for (const char* n : names) {
    const TypeInfo* t = ccd()->type_named(n);
    ASSERT_NE(t, nullptr) << n;
    EXPECT_STREQ(t->name(), n);
  }
  EXPECT_EQ(ccd()->type_named("date_and_time")->kind(), InstanceKind::Simple);
  EXPECT_EQ(ccd()->type_named("length_unit_and_si_unit")->kind(), InstanceKind::Complex);
  EXPECT_EQ(ccd()->type_named("no_such_entity"), nullptr);
  EXPECT_EQ(ccd()->type_named("length_unit_and_no_such_unit"), nullptr);
}

TEST(Schema, ComplexNameIsSortedLeavesWhateverTheOrderGiven) {
  const TypeInfo* a = ccd()->type_named("si_unit_and_length_unit");
  const TypeInfo* b = ccd()->complex_type(
      {ccd()->entity("named_unit"), ccd()->entity("si_unit"), ccd()->entity("length_unit")});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->name(), "length_unit_and_si_unit");
  // One leaf with its supertypes is the simple type.
  EXPECT_EQ(ccd()->complex_type({ccd()->entity("curve"), ccd()->entity("line")}),
            ccd()->simple_type(ccd()->entity("line")));
}

TEST(Schema, SimpleLayoutIsSupertypesFirst) {
  EXPECT_EQ(slot_names(ccd()->type_named("b_spline_curve_with_knots")),
            (std::vector<std::string>{"name", "degree", "control_points_list", "curve_form",
                                      "closed_curve", "self_intersect", "knot_multiplicities",
                                      "knots", "knot_spec"}));
  EXPECT_EQ(slot_names(ccd()->type_named("advanced_face")),
            (std::vector<std::string>{"name", "bounds", "face_geometry", "same_sense"}));
  // Two supertypes with a 'name' each: both kept, in declaration order.
  EXPECT_EQ(slot_names(ccd()->type_named("cartesian_transformation_operator_3d")),
            (std::vector<std::string>{"name", "name", "description", "axis1", "axis2",
                                      "local_origin", "scale", "axis3"}));
  const TypeInfo* op = ccd()->type_named("cartesian_transformation_operator_3d");
  EXPECT_EQ(op->find_slot("name"), 0);
  EXPECT_EQ(op->find_slot("functionally_defined_transformation.name"), 1);
  EXPECT_EQ(op->find_slot("no_such"), -1);
}

TEST(Schema, ComplexLayoutFollowsPartialsInByteOrder) {
  const TypeInfo* t = ccd()->type_named("b_spline_curve_with_knots_and_rational_b_spline_curve");
  std::vector<std::string> segs;
  for (auto& s : t->segments()) segs.push_back(s.name);
  EXPECT_EQ(segs, (std::vector<std::string>{"b_spline_curve", "b_spline_curve_with_knots",
                                            "bounded_curve", "curve",
                                            "geometric_representation_item",
                                            "rational_b_spline_curve", "representation_item"}));
  EXPECT_EQ(t->slots().back().def->name, std::string("name"));
  EXPECT_GE(t->find_slot("weights_data"), 0);
  EXPECT_TRUE(t->isa(ccd()->entity("curve")));
  EXPECT_TRUE(t->isa(ccd()->entity("rational_b_spline_curve")));
  EXPECT_FALSE(t->isa(ccd()->entity("surface")));
}

TEST(Schema, RedeclaredAttributesAreDerived) {
  struct Case {
    const char* type;
    const char* attr;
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
  for (auto& c : cases) {
    const TypeInfo* t = ccd()->type_named(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    int k = t->find_slot(c.attr);
    ASSERT_GE(k, 0) << c.type << "." << c.attr;
    EXPECT_EQ(t->slots()[k].derived, c.derived) << c.type << "." << c.attr;
  }
}

TEST(Schema, DomainsAndCategories) {
  const TypeInfo* t = ccd()->type_named("b_spline_surface_with_knots");
  auto cat = [&](const char* a) { return t->slots()[t->find_slot(a)].def->domain->category(); };
  EXPECT_EQ(cat("name"), kCatString);  // label, a defined type over STRING
  EXPECT_EQ(cat("u_degree"), kCatInteger);
  EXPECT_EQ(cat("control_points_list"), kCatAggregate);
  EXPECT_EQ(cat("surface_form"), kCatEnumeration);
  EXPECT_EQ(cat("u_closed"), kCatLogical);
  const TypeDef* cpl = t->slots()[t->find_slot("control_points_list")].def->domain;
  EXPECT_EQ(cpl->agg, AggKind::List);
  EXPECT_EQ(cpl->base->kind, TypeKind::Aggregate);  // list of list
  EXPECT_EQ(cpl->base->base->category(), kCatEntity);
  const TypeInfo* mwu = ccd()->type_named("measure_with_unit");
  EXPECT_EQ(mwu->slots()[mwu->find_slot("value_component")].def->domain->category(), kCatSelect);
  const TypeDef* form = ccd()->type("b_spline_surface_form");
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->find_item("UNSPECIFIED", 11), "unspecified");
  EXPECT_EQ(form->find_item("BOGUS", 5), nullptr);
  // Every primitive category is at most 17 and every compound one above it.
  for (Category c : {kCatInteger, kCatReal, kCatNumber, kCatString, kCatBoolean, kCatLogical,
                     kCatBinary, kCatEnumeration})
    EXPECT_LE(c, 17);
  for (Category c : {kCatEntity, kCatSelect, kCatAggregate}) EXPECT_GT(c, 17);
}

TEST(Schema, SubtypesAndSupertypes) {
  const EntityDef* sr = ccd()->entity("shape_representation");
  const EntityDef* ab = ccd()->entity("advanced_brep_shape_representation");
  EXPECT_TRUE(ab->is_subtype_of(sr));
  EXPECT_FALSE(sr->is_subtype_of(ab));
  bool listed = false;
  for (auto* s : sr->subs) listed |= s == ab;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(ccd()->entity("styled_item")->is_subtype_of(ccd()->entity("representation_item")));
  EXPECT_EQ(ccd()->entity("CARTESIAN_POINT"), ccd()->entity("cartesian_point"));
}

}  // namespace
