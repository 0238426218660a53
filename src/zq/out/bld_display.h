// Display attributes of created objects: the presentation of a neutral entity (layer, colour,
// blanking, width, font, name, face grid counts, user attributes and the colours of a body's
// faces) carried over to the CAD object made from it.
#pragma once

struct WFI_ENTITY;

extern "C" {

// A user attribute to assign: kind 0 null, 1 integer, 2 real, 3 string, 4 time.
struct AttributeValue {
    int integer;
    double real;
    const char *string;
    const char *date;
    const char *time;
    const char *title;
    int kind;
};

// Applies the entity's presentation to *tag; always 0. Nothing is done when the entity's display
// selector is set.
int om3000(WFI_ENTITY *entity, int *tag);
// The status of the assignment; 0 without doing anything for a kind outside 0..4 (and for a
// missing title, or a time whose texts are missing or unreadable).
int AssignAttribute(int *tag, AttributeValue value);
// Names the object; 0.
int zqof5029(int *tag, const char *name);
// The palette colour nearest to an RGB value (components 0..1), 0 when there is none.
int ask_closest_rgb_color(const double rgb[3]);

} // extern "C"
