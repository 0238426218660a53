// Message codes of the CAD object builder, body building and the CAD part reader, named by what
// they say.
#pragma once

enum {
    ZQ_MSG_FILE_NOT_LOADED = 542,       // "  %s: %s"
    ZQ_MSG_FILES_NOT_LOADED = 543,      // "Some files did not load while a component was added:"
    ZQ_MSG_PART_NOT_OPENED = 32645,     // "Part %s cannot be opened: %s"
    ZQ_MSG_FILE_NOT_CHECKED = 32646,    // "File %s cannot be checked: %s"
    ZQ_MSG_REPLACING_PART_FILE = 32648, // "Replacing part file %s."
    ZQ_MSG_WRITING_PART_FILE = 32649,   // "Writing new part file %s%s."
    ZQ_MSG_PART_NOT_SAVED = 32650,      // "Part %s cannot be saved: %s"
    ZQ_MSG_COMPONENT_NOT_MADE = 37000,  // "Component %s (%s) could not be made as requested."
    ZQ_MSG_COMPONENT_CREATED = 37001,   // "Component %s created."
    ZQ_MSG_COMPONENT_PART_MISSING =
        37004,                     // "Component part %s does not exist and cannot be imported."
    ZQ_MSG_PART_PROBLEM = 37009,   // "Part %s: import or placement reported a problem."
    ZQ_MSG_KERNEL_FAILURE = 37100, // "Kernel failure %d: %s"
    ZQ_MSG_KERNEL_FAILURE_MAKING = 37101,    // "while making a %s"
    ZQ_MSG_KERNEL_FAILURE_OBJECT = 37102,    // "object %d"
    ZQ_MSG_KERNEL_FAILURE_OPERATION = 37103, // "operation: %s"
    ZQ_MSG_KERNEL_FAILURE_OPERANDS = 37104,  // "operands %d and %d"
    ZQ_MSG_TRIM_MULTI_FACE = 37112,          // "Trimmed surface %s would need several faces; ..."
    ZQ_MSG_LOOP_CURVE_NOT_MAPPED =
        37113,                           // "%.0dA loop curve of %s cannot be mapped onto the face."
    ZQ_MSG_TRIM_BASE_CODE = 37114,       // "Trimmed surface %s: base object code %d."
    ZQ_MSG_TRIM_FAILED = 37115,          // "%.0dTrimming failed with status %d: %s"
    ZQ_MSG_TYPE_230_UNSUPPORTED = 37116, // "Records of type 230 are not supported."
    ZQ_MSG_KERNEL_FAILURE_OBJECT_NAME = 37117,   // "object %s"
    ZQ_MSG_TRIMMED_BSURFACE_NOT_CREATED = 37120, // "%.0dTrimmed B-surface not created (status %d)."
    // "Trimmed B-surface %s failed; the untrimmed surface is used."
    ZQ_MSG_TRIMMED_BSURFACE_FAILED = 37121,
    ZQ_MSG_TRIMMED_BSURFACE_CONDITION_1 = 37122, // "%.0dTrimmed B-surface %s: ... condition 1."
    ZQ_MSG_TRIMMED_BSURFACE_CONDITION_2 = 37123, // "%.0dTrimmed B-surface %s: ... condition 2."
    ZQ_MSG_BOUNDED_PLANE_FAILED =
        37124,                    // "%.0dBounded plane %s not created; its curves are grouped."
    ZQ_MSG_FAILURE_GROUP = 37125, // "Objects of a failed creation are in group %s."
    ZQ_MSG_BSURFACE_NOT_CREATED = 37126, // "%.0dB-surface %s not created."
    // "Topology lists of a body differ in length; the body is not built."
    ZQ_MSG_TOPOLOGY_LISTS_DIFFER = 37129,
    ZQ_MSG_TOPOLOGY_NOT_ACCEPTED = 37130,       // "Body topology not accepted (%d) %s"
    ZQ_MSG_GEOMETRY_NOT_ATTACHED = 37131,       // "Geometry could not be attached (failure %d)."
    ZQ_MSG_STEP_FAILED = 37132,                 // "%s: %s failed (code %d)."
    ZQ_MSG_SHEET_CHECK_FAULT = 37134,           // "%s check fault %d: %s"
    ZQ_MSG_INTERNAL_OBJECT_NOT_CREATED = 37135, // "Internal object %s cannot be created."
    ZQ_MSG_LINK_NOT_ADDED = 37136,              // "Link to %s cannot be added: %s"
    ZQ_MSG_CREATED_WITH_FAULTS = 37140,         // "%s %s was created with faults left."
    // "Tolerance %g given to %s (%s off its %s) in the %s: %s %d, %s %d"
    ZQ_MSG_TOLERANCE_GIVEN = 37142,
    // "%d %s of the %s needed a tolerance above the model tolerance."
    ZQ_MSG_TOLERANCES_ABOVE_MODEL = 37144,
    ZQ_MSG_KERNEL_PROBLEM_GOING_ON = 37145, // "%s: kernel problem %d; going on."
    // "No %s object could be made; the %s is built as a sheet instead."
    ZQ_MSG_BUILT_AS_SHEET = 37147,
    // "Entity #%d of the %s needed a tolerance above the model tolerance."
    ZQ_MSG_ENTITY_TOLERANCE_ABOVE_MODEL = 37148,
    ZQ_MSG_LARGEST_TOLERANCE = 37149, // "Largest local tolerance %g on a %s of the %s (%s)."
    ZQ_MSG_SOLID_CHECK_FAULT = 37150, // "%s check fault %d: %s"
    ZQ_MSG_ONLY_CHECKED = 37153,      // "No correction of the %s; the %s is only checked."
    ZQ_MSG_CORRECTING = 37154,        // "Correcting the %s (%s, %s)."
    // "Component %s cannot be added: %s (part %s, reference set %s)."
    ZQ_MSG_TRIMMED_BSURFACE_LOOPS = 37155, // "%.0dLoops of trimmed B-surface %s cannot be built."
    ZQ_MSG_COMPONENT_NOT_ADDED = 37156,
    ZQ_MSG_SPLINE_STATE_58 = 37157,  // "Spline #%d: data adjusted (state 58):"
    ZQ_MSG_SPLINE_STATE_55A = 37158, // "Spline #%d: data adjusted (state 55a):"
    ZQ_MSG_SPLINE_STATE_61 = 37159,  // "Spline #%d: data adjusted (state 61):"
    ZQ_MSG_SPLINE_STATE_55 = 37160,  // "Spline #%d: data adjusted (state 55):"
    ZQ_MSG_SPLINE_STATE_8 = 37162,   // "Spline #%d, %s direction: data adjusted (state 8):"
    ZQ_MSG_SPLINE_STATE_5A = 37163,  // "Spline #%d, %s direction: data adjusted (state 5a):"
    ZQ_MSG_SPLINE_STATE_5 = 37165,   // "Spline #%d, %s direction: data adjusted (state 5):"
    // "Spline or surface #%d, %s: data adjusted (state 14 or second attempt):"
    ZQ_MSG_SPLINE_STATE_14 = 37166,
    ZQ_MSG_SPLINE_DETAIL = 37167, // "%s"
    // "%s %s was created with faults left (see the faults above)."
    ZQ_MSG_CREATED_WITH_FAULTS_ABOVE = 37168,
    ZQ_MSG_ENTITY_STEP_FAILED = 37169, // "Entity #%d%s: %s failed: %s"
    ZQ_MSG_SPLINE_VALUES = 37170,      // "Spline, %s direction: values %g and %g."
    ZQ_MSG_INDENTED_TEXT = 37171,      // "%s"
    // "Face #%d: %s failed in the %s; the %s keeps the face unrepaired."
    ZQ_MSG_FACE_REPAIR_FAILED = 37173,
    ZQ_MSG_BSURFACE_REPAIR_OFF = 37174,        // "Repair of B-surface faces is switched off."
    ZQ_MSG_BODY_FAULT = 37175,                 // "%s: %s (STEP #%d)."
    ZQ_MSG_SEWING_SHEETS = 37176,              // "%sSewing sheet bodies %s"
    ZQ_MSG_FACE_FACE_CHECK_OFF = 37182,        // "Face-face check is switched off."
    ZQ_MSG_CORRECTION_STAGE = 37184,           // "%s"
    ZQ_MSG_BUILDING_FROM = 37186,              // "Building %s from STEP #%d."
    ZQ_MSG_MASS_PROPERTY_ROW = 37188,          // "%s %12g %12g %12g %12g %12g"
    ZQ_MSG_MASS_PROPERTY_PERCENTS = 37189,     // "%s %12g %12g"
    ZQ_MSG_CENTRE_DISTANCE = 37190,            // "%s%g%s"
    ZQ_MSG_PERCENT_DIFFERENCE_VERDICT = 37191, // "%s%g%s"
    ZQ_MSG_CENTRE_DISTANCE_VERDICT = 37192,    // "%s%g%s"
    ZQ_MSG_BECAME_OBJECT = 37300,              // "STEP #%d became object type %d, subtype %d."
    ZQ_MSG_NO_OBJECT_CREATED = 37301,          // "STEP #%d: no object was created."
    ZQ_MSG_GEOMETRY_PROBLEM_REMAINS = 37302,   // "STEP #%d: the geometry problem above remains."
    // "%d records of type %d were not created: their builder is not in this build."
    ZQ_MSG_BUILDER_NOT_IN_BUILD = 37304,
};
