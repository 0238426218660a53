// A generated AP203 assembly for the product-data benchmarks: a top assembly placing n child
// products once each, every product with its formation, definition, shape and categories, a
// creator, design owner, security classification with officer and date, a creation date and an
// approval with its approver and date; every occurrence with its own classification and officer.
// One person (with an address) serves every role, as in files written by one system.
#pragma once

#include <string>

#include "body_text.h"

namespace benchgen {

// Builds the text of an assembly in memory by appending numbered records to one string, which p21
// turns into the returned text. Shared records come first under fixed numbers, then the top
// product, then for each child its product records followed by the occurrence that places it under
// the top. Each record is written after the ones it refers to, because its text needs their
// numbers. The output depends on the count alone: 26 shared records, 19 for the top and 29 per
// child, so 1000 children give 29045.
inline std::string assembly_file(int products)
{
    std::string d;
    // Numbering is raised before use, so the first generated record is #101. The shared block
    // below must stay at or under #100 to keep numbers unique.
    int id = 100;
    auto line = [&](const std::string &text) {
        d += "#" + std::to_string(++id) + "=" + text + ";\n";
        // The number was already raised above, so this names the record just written.
        return "#" + std::to_string(id);
    };
    d += "#1=APPLICATION_CONTEXT('configuration controlled 3D designs of mechanical parts and "
         "assemblies');\n"
         "#2=MECHANICAL_CONTEXT('',#1,'mechanical');\n"
         "#3=DESIGN_CONTEXT('',#1,'design');\n"
         "#4=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
         "#5=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
         "#6=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
         "#7=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#4,#5,#6))"
         "REPRESENTATION_CONTEXT('ctx','3D'));\n"
         "#8=CARTESIAN_POINT('',(0.,0.,0.));\n"
         "#9=AXIS2_PLACEMENT_3D('',#8,$,$);\n"
         "#10=PRODUCT_CATEGORY('part',$);\n"
         "#11=PERSON('jd','Doe','John',$,$,$);\n"
         "#12=ORGANIZATION('ORG','Acme','');\n"
         "#13=PERSON_AND_ORGANIZATION(#11,#12);\n"
         "#14=PERSONAL_ADDRESS($,$,$,$,$,$,$,'Norway',$,'555',$,$,(#11),'');\n"
         "#15=PERSON_AND_ORGANIZATION_ROLE('creator');\n"
         "#16=PERSON_AND_ORGANIZATION_ROLE('design_owner');\n"
         "#17=PERSON_AND_ORGANIZATION_ROLE('classification_officer');\n"
         "#18=SECURITY_CLASSIFICATION_LEVEL('unclassified');\n"
         "#19=CALENDAR_DATE(2020,1,2);\n"
         "#20=COORDINATED_UNIVERSAL_TIME_OFFSET(1,$,.AHEAD.);\n"
         "#21=LOCAL_TIME(12,0,0.,#20);\n"
         "#22=DATE_AND_TIME(#19,#21);\n"
         "#23=DATE_TIME_ROLE('classification_date');\n"
         "#24=DATE_TIME_ROLE('creation_date');\n"
         "#25=APPROVAL_STATUS('approved');\n"
         "#26=APPROVAL_ROLE('approver');\n";
    // One product with its product data; its definition and shape representation.
    auto product = [&](const std::string &name, std::string *definition,
                       std::string *representation) {
        // The name goes between the quotes unescaped, so it must not hold an apostrophe.
        std::string p = line("PRODUCT('" + name + "','" + name + "','',(#2))");
        std::string f =
            line("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1',''," + p + ",.MADE.)");
        std::string pd = line("PRODUCT_DEFINITION('design',''," + f + ",#3)");
        std::string pds = line("PRODUCT_DEFINITION_SHAPE('',''," + pd + ")");
        // The shape holds just the shared origin placement #9 and no geometry, so file size grows
        // with product structure alone.
        std::string rep = line("SHAPE_REPRESENTATION('" + name + "',(#9),#7)");
        line("SHAPE_DEFINITION_REPRESENTATION(" + pds + "," + rep + ")");
        std::string category = line("PRODUCT_RELATED_PRODUCT_CATEGORY('detail',$,(" + p + "))");
        line("PRODUCT_CATEGORY_RELATIONSHIP('','',#10," + category + ")");
        line("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#13,#15,(" + pd + "," + f + "))");
        line("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#13,#16,(" + p + "))");
        // Each product gets a classification record of its own, since the officer and date below
        // are assigned to that record and not to the product.
        std::string sec = line("SECURITY_CLASSIFICATION('','',#18)");
        line("CC_DESIGN_SECURITY_CLASSIFICATION(" + sec + ",(" + f + "))");
        line("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#13,#17,(" + sec + "))");
        line("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT(#22,#23,(" + sec + "))");
        line("CC_DESIGN_DATE_AND_TIME_ASSIGNMENT(#22,#24,(" + pd + "))");
        std::string approval = line("APPROVAL(#25,'')");
        line("CC_DESIGN_APPROVAL(" + approval + ",(" + pd + "))");
        line("APPROVAL_DATE_TIME(#22," + approval + ")");
        line("APPROVAL_PERSON_ORGANIZATION(#13," + approval + ",#26)");
        *definition = pd;
        *representation = rep;
    };
    std::string top_definition, top_representation;
    // The top comes first because every occurrence refers to its definition (#103) and
    // representation (#105). With a count of zero it is the whole assembly.
    product("TOP", &top_definition, &top_representation);
    for (int k = 1; k <= products; ++k) {
        std::string pd, rep;
        product("P" + std::to_string(k), &pd, &rep);
        // The parent definition precedes the child's. For the first child this reads #103, then
        // #122.
        std::string usage = line("NEXT_ASSEMBLY_USAGE_OCCURRENCE('" + std::to_string(k) +
                                 "','',''," + top_definition + "," + pd + ",$)");
        std::string shape = line("PRODUCT_DEFINITION_SHAPE('',''," + usage + ")");
        // The point after the number makes it a real, as Part 21 requires: child 3 sits at
        // (3.,0.,0.), so no two children share a position.
        std::string point = line("CARTESIAN_POINT('',(" + std::to_string(k) + ".,0.,0.))");
        std::string placement = line("AXIS2_PLACEMENT_3D(''," + point + ",$,$)");
        std::string transformation =
            line("ITEM_DEFINED_TRANSFORMATION('','',#9," + placement + ")");
        // Child representation first, top second, matching the transformation's order from origin
        // #9 to the child's placement. The partial types of a complex record must stay in
        // alphabetical order.
        std::string relationship =
            line("(REPRESENTATION_RELATIONSHIP('',''," + rep + "," + top_representation +
                 ")REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(" + transformation +
                 ")SHAPE_REPRESENTATION_RELATIONSHIP())");
        line("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(" + relationship + "," + shape + ")");
        // This classification belongs to the occurrence, separate from the one on the child's
        // formation, and gets an officer but no date.
        std::string sec = line("SECURITY_CLASSIFICATION('','',#18)");
        line("CC_DESIGN_SECURITY_CLASSIFICATION(" + sec + ",(" + usage + "))");
        line("CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#13,#17,(" + sec + "))");
    }
    return p21(d);
}

} // namespace benchgen
