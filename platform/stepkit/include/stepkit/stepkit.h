// The STEP toolkit layer: process settings, FILE_SCHEMA hooks, messages and small utilities,
// and the headers of its parts (schema dictionary, values, instances, designs).
//
// Everything runs on one thread. No C++ exception leaves this layer; failures come back as
// null pointers or false, with a numbered message (see MessageCode).
#pragma once

#include <cstdint>
#include <string>

#include "stepkit/design.h"
#include "stepkit/instance.h"
#include "stepkit/schema.h"
#include "stepkit/value.h"

namespace stepkit {

// Takes the toolkit home from ROSE and the design search path from ROSE_DB (each call reads
// them again; the entry points call it once when nobody has). Quiet mode and short names stay.
void initialize();

struct Settings {
    std::string home;    // ROSE
    std::string db_path; // ROSE_DB
    bool quiet = false;  // informational messages are not printed
    bool short_names = false;
};
const Settings &settings();
void set_quiet(bool on);
// Short entity names on writing. The dictionary holds no short-name table, so files are
// written with long names whatever this says; the switch is kept for callers that set it.
void set_short_names(bool on);

// FILE_SCHEMA reader hook: called for every FILE_SCHEMA name of a file being read, before its
// data section, with the design and the name in a writable buffer (it may edit it in place,
// using up to 255 bytes more than the name's length, and add schemas with Design::add_schema).
// A non-zero return fails the read. When the hook added no schema, the design gets the
// (edited) names themselves.
using FileSchemaReaderHook = int (*)(Design *design, char *name);
// FILE_SCHEMA writer hook: called once per schema of the design being written; the text it
// gives is written verbatim inside single quotes (so "A','B" writes two names). Null means the
// schema's own name. When a hook is installed the header carries a comment saying so.
using FileSchemaWriterHook = const char *(*)(const char *schema_name);
void set_file_schema_reader_hook(FileSchemaReaderHook hook);
void set_file_schema_writer_hook(FileSchemaWriterHook hook);
FileSchemaReaderHook file_schema_reader_hook();
FileSchemaWriterHook file_schema_writer_hook();

// Messages of the layer, numbered.
enum MessageCode : int {
    kMsgCannotOpen = 2101,    // file cannot be opened or read
    kMsgNotExchange = 2102,   // not a Part 21 exchange structure
    kMsgSyntax = 2103,        // syntax error in an instance (the instance is left out)
    kMsgUnterminated = 2104,  // unterminated string, list or comment
    kMsgDuplicateId = 2105,   // a second instance with an id already used (left out)
    kMsgDanglingRef = 2106,   // reference to an id that no instance has (made unset)
    kMsgAttrCount = 2107,     // wrong number of attributes for the type
    kMsgUnknownEntity = 2108, // entity name not in the dictionary (kept as generic)
    kMsgNumber = 2109,        // number out of range
    kMsgNesting = 2110,       // lists nested too deeply
    kMsgHeader = 2111,        // header section missing or damaged
    kMsgSchema = 2112,        // FILE_SCHEMA refused by the reader hook, or unknown schema
    kMsgTruncated = 2113,     // end of file before ENDSEC / END-ISO-10303-21
    kMsgComplex = 2114,       // complex instance whose partials do not fit the dictionary
    kMsgWrite = 2120,         // the file cannot be written
    kMsgMore = 2199,          // further messages of this read not shown
};
enum class Severity : uint8_t { Info, Warning, Error };

struct Message {
    int code;
    Severity severity;
    const char *file; // file being read or written
    uint32_t line;    // 0 when none
    uint32_t id;      // STEP id of the instance, 0 when none
    const char *text;
};
// Where messages go; the default prints them to standard error as
// "stepkit %d: FILE:LINE: #ID: TEXT" (informational ones not in quiet mode).
using MessageHandler = void (*)(const Message &m, void *data);
void set_message_handler(MessageHandler handler, void *data);

// Utilities: the directory part of a path ('/' or '\\'; "." when none), and whether a file
// exists.
std::string directory_of(const char *path);
bool file_exists(const char *path);

// Formats a real the way the writer does: shortest text that reads back to the same double,
// always with a '.' (Part 21 REAL). Returns the length written into buf (at least 32 bytes).
int format_real(double v, char *buf);

} // namespace stepkit
