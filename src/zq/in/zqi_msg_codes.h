// Message codes of the CAD part reader, named by what they say.
#pragma once

enum {
    ZQI_MSG_READ_COUNT = 201,           // "  %-34s %d"
    ZQI_MSG_READ_TOTAL = 202,           // "  Total: %d"
    ZQI_NAMES_UNNAMED_TYPE = 203,       // name list: a type without a name
    ZQI_NAMES_TYPES = 204,              // name list: CAD types by label position
    ZQI_NAMES_DRAFTING_AIDS = 205,      // name list: drafting-aid subtypes
    ZQI_NAMES_DIMENSIONS = 206,         // name list: dimension subtypes
    ZQI_MSG_READING_OBJECT = 207,       // "Reading object %d (type %d, subtype %d)."
    ZQI_NAMES_BODY_SUBTYPES = 208,      // name list: solid-body subtypes
    ZQI_MSG_READ_GROUP = 209,           // "  %s:"
    ZQI_MSG_READ_HEADING = 210,         // "Objects read from part %s:"
    ZQI_MSG_NO_DISPLAY_PART = 501,      // "Component part %s cannot be made the display part."
    ZQI_MSG_VIEW_NOT_FOUND = 506,       // "View %s was not found in the part."
    ZQI_MSG_OPTIONS_NOT_READ = 508,     // "Assembly load options cannot be read; ..."
    ZQI_MSG_OPTIONS_NOT_SET = 509,      // "Assembly load options cannot be set."
    ZQI_MSG_SEARCH_DIRS = 510,          // "%s of the search directories could not be set; ..."
    ZQI_MSG_PART_KIND = 512,            // "The kind of the part being read cannot be asked ..."
    ZQI_MSG_DRAWING_NOT_FOUND = 513,    // "Drawing %s was not found in the part."
    ZQI_MSG_REFSET_NOT_FOUND = 515,     // "Reference set %s was not found in the part."
    ZQI_MSG_REFSET_FILE = 517,          // "Reference-set list %s cannot be read; ..."
    ZQI_MSG_OPEN_ERROR = 520,           // "Error while opening part %s: %s"
    ZQI_MSG_CYCLE_ERROR = 521,          // "Error while reading the part: %s"
    ZQI_MSG_OBJECT_ERROR = 522,         // "Error on object %d (type %d, subtype %d) of part %s: %s"
    ZQI_MSG_OBJECT_ERROR_NO_TYPE = 523, // "Error on object %d of part %s: %s"
    ZQI_MSG_ERASURE_ERROR = 524,        // "Error while reading view erasures: %s"
    ZQI_MSG_PART_ERROR = 525,           // "Error while processing the part: %s"
    ZQI_MSG_COMPONENTS_NOT_LOADED = 541, // "Some components of the part did not load:"
    ZQI_MSG_COMPONENT_NOT_LOADED = 542,  // "  %s: %s"
    ZQI_MSG_PART_NOT_OPENED = 32645,     // "Part %s cannot be opened: %s"
    ZQI_MSG_OBJECTS_NOT_READ = 37305,    // "%d objects of CAD type %d (%s) were not read: ..."
};
