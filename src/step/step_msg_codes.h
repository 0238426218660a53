// Message codes of the STEP side, named by what they say.
#pragma once

enum {
    STEP_MSG_INSTANCE_COUNTS_HEADING = 100, // "Entity instances in the STEP file:"
    STEP_MSG_INSTANCE_COUNT = 101,          // "%s %d"
    STEP_MSG_INSTANCE_TOTAL = 102,          // "Total instances: %d"
    STEP_MSG_HEADER_HEADING = 103,          // "STEP file header:"
    STEP_MSG_HEADER_FIELD = 105,            // "%-22s: %s"
    STEP_MSG_INSTANCE_MAPPED = 141,         // "STEP instance #%d mapped."
    STEP_MSG_SUMMARY_COUNT = 143,           // "%s%d"
    STEP_MSG_SUMMARY_VALUE = 144,           // "(%s) %s %g"
    STEP_MSG_INSTANCE_PROBLEM = 145,        // "Problem in STEP instance #%d:"
    STEP_MSG_OBJECTS_HEADING = 200,         // "Objects created in the part:"
    STEP_MSG_OBJECT_COUNT = 201,            // "%-34s %d"
    STEP_MSG_OBJECT_TOTAL = 202,            // "Total: %d"
    // "Representation #%d of occurrence #%d belongs to no part file; occurrence skipped."
    STEP_MSG_OCCURRENCE_WITHOUT_PART = 304,
    // "Assembly representations are given in reverse order; parent and child exchanged."
    STEP_MSG_ASSEMBLY_REVERSED = 305,
    STEP_MSG_PART_REUSED = 306, // "Part %s already exists in this translation; it is reused."
    // "A shape representation relationship joins no known part; ignored."
    STEP_MSG_RELATIONSHIP_WITHOUT_PART = 307,
    STEP_MSG_LOOSE_SHAPES = 396, // "Importing shape representations that no product uses."
    // "Pre-STEP-file mode switched off: the file has no usable product shapes."
    STEP_MSG_PRE_STEP_MODE_OFF = 397,
    // "No product shape definitions (or an unknown schema): product data are not imported; loose shapes are."
    STEP_MSG_NO_PRODUCT_SHAPES = 398,
    STEP_MSG_PART_NOT_READ = 511,          // "Part %s cannot be read for export."
    STEP_MSG_FILE = 31004,                 // "File: %s"
    STEP_MSG_INPUT = 31005,                // "Input: %s"
    STEP_MSG_INPUT_OPENED = 31006,         // "Input opened: %s %s"
    STEP_MSG_TRANSLATION_STARTED = 31007,  // "Translation started: %s %s"
    STEP_MSG_TRANSLATION_FINISHED = 31008, // "Translation finished: %s %s"
    STEP_MSG_RULE = 31010, // "--------------------------------------------------------------"
    // "Out of memory while opening the input; this pair is abandoned."
    STEP_MSG_NO_MEMORY_OPENING = 31012,
    // "Out of memory during the translation passes; this pair is abandoned."
    STEP_MSG_NO_MEMORY_PASSES = 31013,
    // "Out of memory while making the output; this pair is abandoned."
    STEP_MSG_NO_MEMORY_OUTPUT = 31014,
    STEP_MSG_NO_MEMORY_AFTER_OUTPUT = 31015, // "Out of memory after the output was made."
    STEP_MSG_PRE_STEP_FILE = 31019,          // "Pre-STEP file: %s"
    STEP_MSG_MAKING_OUTPUT = 31020,          // "Making the output."
    // "Pre-STEP file %s cannot be read; the export goes on without it."
    STEP_MSG_PRE_STEP_UNREADABLE = 31022,
    // "This input cannot be translated yet: %s is not available in this build."
    STEP_MSG_NOT_IN_BUILD = 31024,
    STEP_MSG_NO_OUTPUT_NAME = 31025, // "No output name for input %s; it is not translated."
    // "%s holds no product and no geometry: no part file is written and this pair fails."
    STEP_MSG_NOTHING_TO_BUILD = 31026,
    // "%d of %d solids of the STEP file were not created as solids or sheets."
    STEP_MSG_SOLIDS_LOST = 31027,
    STEP_MSG_PART_NOT_WRITTEN = 31028, // "Part %s was not written: this pair fails."
    // The STEP reader's messages, one per kind with its count ("STEP reader: ..."), then the
    // first few of the kind under it ("  %s").
    STEP_MSG_READER_OTHER = 31200,
    STEP_MSG_READER_CANNOT_OPEN = 31201,
    STEP_MSG_READER_NOT_STEP = 31202,
    STEP_MSG_READER_SYNTAX = 31203,
    STEP_MSG_READER_UNTERMINATED = 31204,
    STEP_MSG_READER_DUPLICATE_ID = 31205,
    STEP_MSG_READER_DANGLING_REFERENCE = 31206,
    STEP_MSG_READER_ATTRIBUTE_COUNT = 31207,
    STEP_MSG_READER_UNKNOWN_ENTITY = 31208,
    STEP_MSG_READER_NUMBER = 31209,
    STEP_MSG_READER_NESTING = 31210,
    STEP_MSG_READER_HEADER = 31211,
    STEP_MSG_READER_SCHEMA = 31212,
    STEP_MSG_READER_TRUNCATED = 31213,
    STEP_MSG_READER_COMPLEX = 31214,
    STEP_MSG_READER_ERROR_LINE = 31230,
    STEP_MSG_READER_WARNING_LINE = 31231,
    STEP_MSG_SEWING_SHEETS = 37176, // "%sSewing sheet bodies %s"
    // "Sewing: %d sheets in, %d solids, %d sheets kept; tolerance %g to %g, factor %g"
    STEP_MSG_SEWING_SUMMARY = 37177,
    STEP_MSG_SEWING_ROW = 37178,    // "%s: %d %d %d %d %d %d"
    STEP_MSG_FAULT_COUNTS = 37181,  // "fault, count:%s"
    STEP_MSG_BUILDING_PART = 37303, // "Building CAD part: %s %s"
};
