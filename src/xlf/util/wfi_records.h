// Layouts of the record arrays attached to neutral entities, and the record descriptor table.
//
// The 64-bit layout policy of the system: every element layout is a struct (or plain type) here,
// and the descriptor table takes each element size from sizeof, so that every library that
// reads or writes neutral records agrees by construction. A slot that holds a pointer, or a value
// that may be one (an entity or list reference, a text, an array of doubles), is pointer-sized;
// such layouts are larger than their 32-bit sizes, and every other layout keeps its size to the
// byte (checked below). Widths that are given stay (int16_t, int32_t, uint16_t).
//
// A descriptor whose element meaning no routine of the system fixes is kept as a block of bytes
// of its size (WFI_BYTES<n>); whoever gives such a descriptor a meaning gives it a struct here,
// with pointer-sized slots for pointers.
//
// Access: wfi310 (e, WFI_DESC (id), i, &p) and cast p to WFI_LAYOUT (id) *, or use the typed
// helper wfi_element<id> (e, i, &p) of wfi.h.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Declared only by name, because the layouts below hold nothing but pointers to entities and
// lists. A pointer has the same size whether or not its target is defined, so sizeof works here
// without the full structs, and a change to those structs cannot alter any record layout.
struct WFI_ENTITY;
struct WFI_LIST;

// A descriptor of one kind of attached record: id 1 to 2990, element size in bytes.
struct WFI_RECORD_DESC {
    // The key of the row. Ids are sparse, so an id is not a row number: 38 sits in row 37, but 40
    // sits in row 38, because the list has no 39.
    int32_t id;
    // Sixteen bits limit an element to 65535 bytes. The largest element in the list is descriptor
    // 80 with 2880 bytes. For a pointer-bearing element this is the sizeof of the build, not the
    // 32-bit size given in the list.
    uint16_t size;
    // Fills bytes 6 and 7, so that the words after it start on a 4-byte boundary without hidden
    // padding.
    uint16_t reserved0;
    // Brings a row to 20 bytes: 4 for the id, 2 and 2 for the two short fields and 12 here. The
    // table is a shared array, so a change to this length moves every row after the first, and all
    // code that indexes the table must be rebuilt with it.
    uint32_t reserved[3];
};

// An opaque element of exactly N bytes. Its alignment is 1, so the compiler adds no tail padding
// and odd sizes such as WFI_BYTES<51> or WFI_BYTES<10> keep their length in an array. A struct
// with a double in its place would be rounded up to a multiple of 8. The single parameter also
// matters: a type with a comma in its argument list would be split into two arguments by the X
// macros.
template <int N> struct WFI_BYTES {
    // Unsigned, so that a byte of 128 or more reads as a positive number whatever the sign of
    // plain char on the platform.
    unsigned char bytes[N];
};

// ---- References -------------------------------------------------------------------------------
struct WFI_ENTITY_REF {
    // Refers to the entity and does not own it. When wfi101 empties the part of an entity it only
    // sets the detached flag there; a reference held in a record is neither found nor cleared, so
    // a non-null pointer does not prove that the entity still belongs to a part.
    WFI_ENTITY *entity;
}; // 102, 107, 108, 111, 112, 122-124, 150-153, 159
struct WFI_LIST_REF {
    // A reference like that of WFI_ENTITY_REF. When a free part slot is taken again, renew_slot
    // marks the lists of the former part as detached, and references to them in records keep their
    // value.
    WFI_LIST *list;
}; // 125, 129, 130
struct WFI_TEXT_REF {
    // A text copied by wfi900 or wfi901 lies inside a pool block, so it must never be passed to
    // free: it goes with the whole pool in wfi001. After that call the pointer dangles, and a text
    // needed for longer has to be copied elsewhere first.
    char *text;
}; // 30 name, 201 note text, 205 appended dimension text (pooled texts)

// ---- Geometry elements --------------------------------------------------------------------------
struct WFI_XYZ {
    // Three doubles without padding, 24 bytes. The main geometry records embed this struct for
    // points and directions alike, so an extra member here would change the size of descriptor 1
    // and of each of those records too.
    double x, y, z;
}; // 1 point
struct WFI_RANGE {
    // Two doubles, 16 bytes; the order is start first, then end.
    double start, end;
}; // 2 parameter range
struct WFI_BOX {
    // Six doubles take the first 48 bytes of the element.
    double v[6];
    // Two short values at bytes 48 to 51.
    int16_t w[2];
    // Spells out the four bytes that the compiler would otherwise add to reach a multiple of 8: 48
    // + 4 + 4 = 56, the size checked for descriptor 13. As a named field it can be set, whereas
    // padding may hold anything.
    int32_t reserved;
}; // 13 bounds, clipping
struct WFI_MATRIX {
    // Three doubles per row, one row after the other: component c of row r is m[3 * r + c]. The Y
    // axis is therefore m[3], m[4] and m[5], and the Z axis starts at m[6].
    double m[9];
}; // 16 rows X, Y, Z axis
struct WFI_TFORM {
    // The first nine doubles are laid out as in WFI_MATRIX, and the origin follows in t[9], t[10]
    // and t[11]. The origin is a row of its own at the end, not a fourth column, so code that
    // expects a 3 x 4 array with the translation in every fourth place would mix up the values.
    double t[12];
}; // 17, 85: X, Y, Z rows, origin
struct WFI_POLE {
    // The weight is the fourth double, so an array of these elements has a stride of four doubles,
    // 32 bytes, as against three doubles for WFI_XYZ.
    double x, y, z, w;
}; // 19 homogeneous pole
struct WFI_BSURF_HEADER {
    // Two shorts fill the first four bytes together, which lets the counts start at byte 4 without
    // a gap and gives 12 bytes in all.
    int16_t u_order, v_order;
    // The u count comes first here. The main record WFI_BSURFACE stores nv before nu, so the two
    // pairs must be copied by name and not as a block.
    int32_t nu, nv;
}; // 20
struct WFI_LAYER_MASK {
    // Seventeen words of 16 bits give 272 bits, room for layers 1 to 272. Layer l has bit l - 1
    // and so falls in word (l - 1) / 16: layer 16 is still in words[0], layer 17 (bit 16) is the
    // first in words[1]. Layer 0 has no bit, and l - 1 would be negative for it. The size is 34
    // bytes, which is not a multiple of 4, so these elements cannot be read through wider words.
    uint16_t words[17];
}; // 22 bit l-1 for layer l
struct WFI_SHEET_SIZE {
    // Two doubles, with the width before the height.
    double width, height;
}; // 24
struct WFI_GRID_COUNTS {
    // Two 32-bit counts, 8 bytes together, u before v.
    int32_t u, v;
}; // 25 face grid counts
struct WFI_BCURVE_HEADER {
    // Two bytes of padding follow this field, because the pole count has to start on a 4-byte
    // boundary. The element is therefore 8 bytes and not 6. The padding has no fixed content, so
    // elements should be compared field by field and not with memcmp.
    int16_t order;
    int32_t poles;
};                          // 26
struct WFI_DIRECTION_DATA { // 29 per-direction spline data
    // Two words of 4 bytes each that put the closed flag at byte 8.
    int32_t word1, word2;
    int16_t closed; // 1 closed
    // Together with reserved2 this fills the element from byte 10 to its 16 bytes, with no hidden
    // padding.
    int16_t reserved1;
    int32_t reserved2;
};
struct WFI_RGB {
    // Doubles from 0 to 1 and not bytes from 0 to 255: a byte value of 255 corresponds to 1.0
    // here. WFI_COLOUR starts with the same three values but adds a name and a number, so the two
    // elements have different strides.
    double red, green, blue;
}; // 32, each 0 to 1
struct WFI_SHORT2 {
    // Four bytes but an alignment of only 2, so an element must not be assumed to lie on a 4-byte
    // boundary in the way an int32_t does.
    int16_t v[2];
}; // 206
struct WFI_SHORT3 {
    // Six bytes with an alignment of 2. In an array the elements follow each other every 6 bytes,
    // with no rounding up to 8.
    int16_t v[3];
}; // 45
struct WFI_SHORT4 {
    // Shared by descriptors 44 and 98, so a change made for one of them changes the other. The
    // value range is that of int16_t: a pole or knot count above 32767 does not fit in descriptor
    // 98.
    int16_t v[4];
}; // 44; 98 {order, dimension, poles, knots}
struct WFI_DIMENSION_TEXT {
    // May be null, as its note says, so a reader has to test it before any string call.
    char *text;      // the dimension text (none: a record read from a CAD part)
    int16_t subtype; // 1..14
};                   // 202
struct WFI_REAL5 {
    // Five doubles in a fixed order. The linear pair of each direction is kept together, so b1 is
    // v[2] and the last coefficient c is v[4].
    double v[5];
};                        // 47 {a1, a2, b1, b2, c}
struct WFI_LOOP_SEGMENT { // 46
    // With 8-byte pointers the element is 24 bytes, just as in the 32-bit layout, where 4 bytes of
    // padding stood between the pointer and the first double. The same size therefore does not
    // mean that the two layouts can be exchanged: the pointer itself is wider.
    WFI_ENTITY *curve;    // the curve record (none when none)
    double start, end;
};
struct WFI_UV_BOUNDS {
    // Both u limits come before both v limits. Code that wants corner points has to take u_start
    // with v_start, that is the first and the third double, and not the first two.
    double u_start, u_end, v_start, v_end;
}; // 56

// ---- Views, drafting and presentation ----------------------------------------------------------
struct WFI_SPAN {       // 42 an edit of a member entity on a view record
    // A plain reference to the member; the edit itself is in the fields that follow, and the
    // geometry of the member is not held here.
    WFI_ENTITY *entity; // the edited member
    double start, end;  // parameters (start 100 with a parameter range: its start)
    // Has to be tested before start and end are used: without the value 1 the two parameters say
    // nothing about the member.
    int32_t partial;    // 1: start and end apply
    // The value 300 is a marker and must not be looked up as an ordinary colour number; the real
    // colour is then in the paired element of descriptor 1002, which has the exact red, green and
    // blue values.
    int16_t colour;     // 300: the closest colour to the paired descriptor-1002 element
    // These end at byte 34 and the doubles force the struct to a multiple of 8, so 6 bytes of
    // padding bring it to 40.
    int16_t font, width;
};
struct WFI_PATTERN_SEGMENT {
    // A fixed array inside the element and not a pointer, so the element has no pooled text and
    // its size is independent of the pointer width. A terminated text has room for 7 characters
    // here; an eighth would leave no place for the NUL.
    char text[8];
    // Four words of 4 bytes after the 8 characters make 24 bytes. The alignment is 4, so no
    // padding is added.
    int32_t a, b, c, d;
};                          // 72
struct WFI_LAYER_CATEGORY { // 73
    // The first of two pointers in the element, which makes it grow from the 12 bytes of the
    // 32-bit layout to 24 bytes with 8-byte pointers: 8 for the name, 4 for the count, 4 of
    // padding and 8 for the layers.
    char *name;
    int32_t count;
    // Points to 32-bit numbers outside the element. Copying the element copies only this address,
    // so both copies then share one array, and a change made through one is seen through the
    // other.
    int32_t *layers;
};
struct WFI_OWNER_LINK {
    // The pointer and the word take 16 bytes with 8-byte pointers, against 8 in the 32-bit layout:
    // the word is followed by 4 bytes of padding so that the pointer of the next element is
    // aligned.
    WFI_ENTITY *entity;
    int32_t word;
};                       // 106
struct WFI_VIEW_MEMBER { // 109
    // May name a view or a drawing, so a reader that needs one of the two has to look at the
    // record it points to.
    WFI_ENTITY *record;  // the view (or drawing) record
    int32_t word;
    // The doubles start at byte 16, since 4 bytes of padding follow the word before them. With the
    // last value and its own padding the element has 40 bytes, where the 32-bit layout has 32.
    double x, y; // position on the drawing
    int32_t value;
};
struct WFI_DRAFT_LINE {
    // Both end points in one element, each as an x and y pair, so a line needs no link to another
    // record for its geometry.
    double x1, y1, x2, y2;
    int32_t number;
    // Selects what the stroke belongs to, and so has to be checked before a line is taken as
    // plain: 10 is plain, but 12, for example, is one of the text bars.
    int16_t kind; // 10 plain, 11-13 text bars, 14 symbol divider, 15 symbol stroke
};                // 209
struct WFI_DRAFT_ARC {
    // The centre and radius come first and the two limits last. The five doubles take 40 bytes;
    // the number after them adds 4, and 4 bytes of padding bring the element to 48.
    double cx, cy, radius, start, end;
    int32_t number;
};                        // 210
struct WFI_TEXT_SEGMENT { // 211
    // Two pointers open the element, so the doubles start at byte 16 with 8-byte pointers and at
    // byte 8 in the 32-bit layout. The element grows from 96 to 104 bytes, and offsets written out
    // as numbers would miss every field after the first.
    char *text;
    char *font;
    double x, y, angle, slant, height, width, value1, value2;
    // Six 32-bit values in one run: the length, the font number and four words. They take 24
    // bytes, so the element ends on a multiple of 8 with no tail padding.
    int32_t length, font_number, words[4];
};
struct WFI_DRAFT_ARROW {
    // Three doubles, then a word and a short: 24 + 4 + 2 = 30 bytes, padded to 32.
    double x, y, angle;
    int32_t extra;
    int16_t kind;
}; // 212
struct WFI_INT_PREFERENCE {
    // The number says which preference the element sets and the value follows it, both as shorts.
    // Descriptors 213 and 216 share this layout, so only the descriptor id tells the two kinds
    // apart.
    int16_t number, value;
}; // 213, 216
struct WFI_REAL_PREFERENCE {
    // The value stands before the number, the reverse of WFI_INT_PREFERENCE. The double first
    // keeps it on an 8-byte boundary, and the short after it is padded from 10 to 16 bytes.
    double value;
    int16_t number;
}; // 214, 217
struct WFI_TEXT_PREFERENCE {
    // Here too the value comes first and the number second. The pointer makes the element 16 bytes
    // with 8-byte pointers, against 8 in the 32-bit layout.
    char *text;
    int16_t number;
};                     // 215
struct WFI_AREA_FILL { // 235
    // Although it holds a pointer, the element is 40 bytes in both layouts: the 32-bit one had 4
    // bytes of padding after the name, which the wider pointer now fills.
    char *name;
    // The digits in these names are not an order of storage: real6 lies first, then real2, then
    // real10. Copy them by name.
    double real6, real2, real10;
    int32_t integer2, integer4;
};
struct WFI_VERSION_TEXT {
    int32_t zero;
    // Starts at byte 4 and is stored in place. The whole element is 12 bytes with an alignment of
    // 4, so it must not be read as if the text lay on an 8-byte boundary.
    char text[8];
};                  // 240
struct WFI_COLOUR { // 1002
    // The exact colour that a WFI_SPAN with colour 300 refers to. It is kept as three doubles, so
    // no rounding to a colour table is involved.
    double red, green, blue;
    char *name;
    int32_t number;
};
struct WFI_NAMED_WORDS {
    // The two words fill 8 bytes, which puts the pointer after them on an aligned place without
    // padding: 16 bytes with 8-byte pointers, 12 in the 32-bit layout.
    int32_t word1, word2;
    char *name;
}; // 1075

// ---- Attributes (each element starts with its title) -----------------------------------------
struct WFI_STRING_ATTRIBUTE {
    // Every attribute layout in this group begins with this pointer, so the title is at offset 0
    // whichever of them the element is. A new attribute layout has to keep it first, or code that
    // reads titles without looking at the kind would take some other field for a text.
    char *title;
    char *value;
    int32_t word;
}; // 200
struct WFI_INT_ATTRIBUTE {
    char *title;
    // The value is stored in the element and not behind a pointer. Four bytes of padding follow it
    // with 8-byte pointers, which gives 16 bytes.
    int32_t value;
}; // 230
struct WFI_REAL_ATTRIBUTE {
    char *title;
    // Lies at byte 8 in both layouts, because the 32-bit one padded the 4-byte title up to the
    // alignment of the double. The element keeps 16 bytes.
    double value;
};                          // 231
struct WFI_TIME_ATTRIBUTE { // 232
    char *title;
    // Two separate 32-bit words, not one 64-bit value. They take the 8 bytes between the title and
    // the date, so the pointers after them stay aligned.
    int32_t time[2];
    // The date and the time of day are two texts, each with its own pointer, and a reader has to
    // handle each of them by itself.
    char *date;
    char *time_text;
};
struct WFI_NULL_ATTRIBUTE {
    // The title is all there is: the attribute carries no value, so a reader must not look for one
    // after it. An array of these elements steps by the size of one pointer.
    char *title;
}; // 233
struct WFI_TEXT_ATTRIBUTE {
    char *title;
    // The same two pointers as at the start of WFI_STRING_ATTRIBUTE, but with no word after them.
    // The strides differ, 16 against 24 bytes with 8-byte pointers, so an array of one must not be
    // walked as the other.
    char *value;
}; // 234 part attribute

// ---- Bodies ----------------------------------------------------------------------------------
struct WFI_TOPO_LISTS { // 127
    WFI_LIST *types;    // int32 topology kinds
    WFI_LIST *labels;   // int32 labels
    // The entries are themselves lists or 0, so a walk down the topology has to test each entry
    // before it follows it.
    WFI_LIST *children; // child lists (WFI_LIST *) or 0
    // Entries may be small integers as well as records, so an entry has to be told apart before it
    // is dereferenced. Its slot is pointer-sized for both cases: a 32-bit slot would cut a record
    // address in half.
    WFI_LIST *entities; // records or small integers
    // The values are not consecutive, as there is no 3 in the list. Code that uses the kind as an
    // array index or loops over it has to allow for that gap.
    int32_t body_kind;  // 1 bounded face, 2 sheet, 4 solid, 5 faceted solid
};
struct WFI_SOLID_INFO { // 128
    int32_t cad_tag;
    int32_t body_tag;
    // Nine 32-bit values, counting the two tags before these, take 36 bytes; 4 bytes of padding
    // then bring the tolerance to byte 40. With the two doubles the element has 56 bytes and holds
    // no pointer, so its size is the same in every build.
    int32_t regions, shells, faces, loops, edges, fins, vertices;
    // In metres, so it has to be converted before it is compared with lengths in another unit.
    double max_tolerance; // metres
    double reserved;
};
struct WFI_SOLID_VALIDATION {
    // Five doubles, 40 bytes: two scalar values first and then the three coordinates, so the
    // coordinates start at byte 16.
    double area, volume, cx, cy, cz;
}; // 161

// ---- Main records of kernel-geometry entities (descriptor id = type number) --------------------
struct WFI_POINT {
    // The same 24 bytes as an element of descriptor 1, but under the id of the entity type: the
    // main record of a kernel-geometry entity is found by using its type number as the descriptor
    // id.
    WFI_XYZ position;
};                // 2620
struct WFI_LINE { // 2630
    // The direction lies between the two points, so the end point is the third vector, at byte 48,
    // and not the second.
    WFI_XYZ start, direction, end;
    // Ends at byte 76; the doubles before it require a multiple of 8, so the record is padded to
    // 80.
    int32_t bounded;
};
struct WFI_CIRCLE { // 2650
    WFI_XYZ centre;
    // One radius and then the two angles, which puts the local centre at byte 48. In WFI_ELLIPSE a
    // second semi-axis moves all later fields on by 8 bytes, so a circle cannot be read through
    // the ellipse layout.
    double radius, start_angle, end_angle;
    WFI_XYZ local_centre, trim_start, trim_end;
    int32_t trimmed_by_points;
};
struct WFI_ELLIPSE { // 2660
    WFI_XYZ centre;
    // Four doubles where the circle has three. The record is 136 bytes: 24 for the centre, 32
    // here, 72 for the three vectors, 4 for the flag and 4 of padding.
    double semi_axis1, semi_axis2, start, end;
    WFI_XYZ local_centre, trim_start, trim_end;
    int32_t trimmed_by_points;
};
struct WFI_BCURVE {    // 2690
    // The stride of the pole array in doubles. It must be read before the poles: a walk in steps
    // of 3 over a rational curve would take the fourth value of one pole for the x of the next.
    int32_t dimension; // 3, or 4 rational
    int32_t order;
    int32_t poles_count;
    // Lies outside the record, so the size of the record says nothing about the length of this
    // array. With 4 poles of dimension 3 it has 12 doubles, with dimension 4 it has 16.
    double *poles; // poles_count x dimension doubles
    // The length follows from two other fields: 4 poles and order 4 give 8 knots. If the pole
    // count or the order is changed, this array has to be replaced along with it, or a reader runs
    // past its end.
    double *knots; // poles_count + order doubles, normalised
    int32_t closed;
    // The limits lie on the scale of the normalised knots, so a parameter from the system that
    // supplied the curve may need the same scaling before it is compared with them.
    double start, end;
    WFI_XYZ trim_start, trim_end;
    int32_t trimmed_by_points;
};
struct WFI_CYLINDER {
    // Cylinder, cone, sphere and torus all begin with three vectors in this order: a point, the
    // axis and the reference direction. Their own sizes start at byte 72 in each of the four.
    WFI_XYZ origin, axis, ref_direction;
    double radius;
}; // 2760
struct WFI_CONE {
    WFI_XYZ origin, axis, ref_direction;
    // The angle comes after the radius, at byte 80. The radius is at byte 72, where a cylinder has
    // its own, so the two records agree up to that point and differ only in this last double.
    double radius, semi_angle;
}; // 2770
struct WFI_SPHERE {
    // A sphere has an axis and a reference direction as well, though its shape does not depend on
    // them: they orient its parameters, so replacing them moves the u and v values of points on
    // it.
    WFI_XYZ centre, axis, ref_direction;
    double radius;
};                      // 2780
struct WFI_REVOLUTION { // 2790
    // The profile is an entity of its own and not a copy held in this record. Changing the profile
    // therefore changes the surface, and the surface cannot be evaluated without following this
    // pointer.
    WFI_ENTITY *profile;
    WFI_XYZ axis_point, axis_direction;
    // Keeps the angles at byte 64, and with them the record at 80 bytes in both layouts. Removing
    // it would shift both angles.
    double reserved;
    double start_angle, end_angle;
};
struct WFI_EXTRUSION { // 2800
    WFI_ENTITY *profile;
    // The one vector of the record, at byte 8 with 8-byte pointers.
    WFI_XYZ direction;
    // Three doubles that bring the record to its listed 56 bytes: 8 + 24 + 24.
    double reserved[3];
};
struct WFI_OFFSET_SURFACE {
    // Stored before the basis pointer, unlike in the two swept surfaces above, whose pointer comes
    // first. Code that looks for the referenced entity at offset 0 would read part of this double
    // here.
    double distance;
    WFI_ENTITY *basis;
}; // 2810
struct WFI_TORUS {
    WFI_XYZ centre, axis, ref_direction;
    // The major radius is first, at byte 72, and the minor one at byte 80. The layout has the same
    // 88 bytes as WFI_CONE, so a mix-up of the two is not noticed by size.
    double major_radius, minor_radius;
}; // 2920
struct WFI_PLANE {
    // Four vectors, with the normal directly after the origin and before the in-plane directions.
    // The order differs from WFI_TFORM, which has the axes in X, Y, Z order and the origin last,
    // so a plane cannot be copied into a transform as a block.
    WFI_XYZ origin, normal, x_direction, y_direction;
};                    // 2960
struct WFI_BSURFACE { // 2990
    int32_t dimension;
    int32_t u_order, v_order;
    // Note the order: nv is first. The count that the net index needs is nu, the second one; with
    // the two exchanged, a net that is not square is read in the wrong places without any error.
    int32_t nv, nu;
    // The u index i runs fastest. With nu = 5, nv = 4 and dimension 4, pole (2, 3) starts at
    // double (3 x 5 + 2) x 4 = 68, and the last pole (4, 3) at 76, so the net has 5 x 4 x 4 = 80
    // doubles.
    double *net; // pole (i, j) at double (j x nu + i) x dimension
    // Separate from v_knots, since the two directions have their own orders and counts.
    double *u_knots;
    double *v_knots;
    // After the three pointers, at byte 48 with 8-byte pointers: the five words before them take
    // 20 bytes and 4 of padding. The record has 56 bytes then, against 40 in the 32-bit layout.
    int32_t u_closed, v_closed;
};

// ---- The descriptor table ---------------------------------------------------------------------
// X (id, size in the 32-bit layout, E exact size or P pointer-bearing, element type), ascending id.
#define WFI_RECORD_LAYOUTS(X)                                                                      \
    X(1, 24, E, WFI_XYZ)                                                                           \
    X(2, 16, E, WFI_RANGE)                                                                         \
    X(3, 8, E, double)                                                                             \
    X(4, 8, E, double)                                                                             \
    X(5, 8, E, WFI_BYTES<8>)                                                                       \
    X(6, 8, E, double)                                                                             \
    X(7, 8, E, double)                                                                             \
    X(8, 4, E, int32_t)                                                                            \
    X(9, 8, E, double)                                                                             \
    X(10, 12, E, WFI_BYTES<12>)                                                                    \
    X(11, 20, E, WFI_BYTES<20>)                                                                    \
    X(12, 16, E, WFI_BYTES<16>)                                                                    \
    X(13, 56, E, WFI_BOX)                                                                          \
    X(14, 8, E, double)                                                                            \
    X(15, 8, E, double)                                                                            \
    X(16, 72, E, WFI_MATRIX)                                                                       \
    X(17, 96, E, WFI_TFORM)                                                                        \
    X(18, 8, E, double)                                                                            \
    X(19, 32, E, WFI_POLE)                                                                         \
    X(20, 12, E, WFI_BSURF_HEADER)                                                                 \
    X(21, 2, E, int16_t)                                                                           \
    X(22, 34, E, WFI_LAYER_MASK)                                                                   \
    X(23, 1, E, uint8_t)                                                                           \
    X(24, 16, E, WFI_SHEET_SIZE)                                                                   \
    X(25, 8, E, WFI_GRID_COUNTS)                                                                   \
    X(26, 8, E, WFI_BCURVE_HEADER)                                                                 \
    X(27, 8, E, double)                                                                            \
    X(28, 2, E, int16_t)                                                                           \
    X(29, 16, E, WFI_DIRECTION_DATA)                                                               \
    X(30, 4, P, WFI_TEXT_REF)                                                                      \
    X(31, 2, E, int16_t)                                                                           \
    X(32, 24, E, WFI_RGB)                                                                          \
    X(33, 24, E, WFI_BYTES<24>)                                                                    \
    X(34, 2, E, int16_t)                                                                           \
    X(35, 48, E, WFI_BYTES<48>)                                                                    \
    X(36, 56, E, WFI_BYTES<56>)                                                                    \
    X(37, 64, E, WFI_BYTES<64>)                                                                    \
    X(38, 2, E, int16_t)                                                                           \
    X(40, 4, E, int32_t)                                                                           \
    X(41, 2, E, int16_t)                                                                           \
    X(42, 40, P, WFI_SPAN)                                                                         \
    X(43, 2, E, int16_t)                                                                           \
    X(44, 8, E, WFI_SHORT4)                                                                        \
    X(45, 6, E, WFI_SHORT3)                                                                        \
    X(46, 24, P, WFI_LOOP_SEGMENT)                                                                 \
    X(47, 40, E, WFI_REAL5)                                                                        \
    X(48, 16, E, WFI_BYTES<16>)                                                                    \
    X(49, 16, E, WFI_BYTES<16>)                                                                    \
    X(50, 56, E, WFI_BYTES<56>)                                                                    \
    X(51, 8, E, double)                                                                            \
    X(52, 10, E, WFI_BYTES<10>)                                                                    \
    X(53, 32, E, WFI_BYTES<32>)                                                                    \
    X(54, 2, E, int16_t) /* sense: 1 the face runs with its surface, 0 against it */               \
    X(55, 8, E, WFI_BYTES<8>)                                                                      \
    X(56, 32, E, WFI_UV_BOUNDS)                                                                    \
    X(57, 24, E, WFI_BYTES<24>)                                                                    \
    X(58, 8, E, WFI_BYTES<8>)                                                                      \
    X(59, 32, E, WFI_BYTES<32>)                                                                    \
    X(60, 1, E, uint8_t)                                                                           \
    X(61, 16, E, WFI_BYTES<16>)                                                                    \
    X(62, 2, E, int16_t)                                                                           \
    X(63, 128, E, WFI_BYTES<128>)                                                                  \
    X(64, 24, E, WFI_BYTES<24>)                                                                    \
    X(65, 8, E, WFI_BYTES<8>)                                                                      \
    X(66, 8, E, WFI_BYTES<8>)                                                                      \
    X(67, 2, E, int16_t)                                                                           \
    X(68, 8, E, WFI_BYTES<8>)                                                                      \
    X(69, 8, E, WFI_BYTES<8>)                                                                      \
    X(70, 2, E, int16_t)                                                                           \
    X(71, 64, E, WFI_BYTES<64>)                                                                    \
    X(72, 24, E, WFI_PATTERN_SEGMENT)                                                              \
    X(73, 12, P, WFI_LAYER_CATEGORY)                                                               \
    X(74, 51, E, WFI_BYTES<51>)                                                                    \
    X(75, 4, E, WFI_BYTES<4>)                                                                      \
    X(76, 4, E, WFI_BYTES<4>)                                                                      \
    X(77, 8, E, double)                                                                            \
    X(80, 2880, E, WFI_BYTES<2880>)                                                                \
    X(85, 96, E, WFI_TFORM)                                                                        \
    X(98, 8, E, WFI_SHORT4)                                                                        \
    X(99, 4, E, int32_t)                                                                           \
    X(100, 4, E, WFI_BYTES<4>)                                                                     \
    X(101, 4, E, WFI_BYTES<4>)                                                                     \
    X(102, 4, P, WFI_ENTITY_REF)                                                                   \
    X(103, 4, E, WFI_BYTES<4>)                                                                     \
    X(104, 4, E, WFI_BYTES<4>)                                                                     \
    X(105, 4, E, WFI_BYTES<4>)                                                                     \
    X(106, 8, P, WFI_OWNER_LINK)                                                                   \
    X(107, 4, P, WFI_ENTITY_REF)                                                                   \
    X(108, 4, P, WFI_ENTITY_REF)                                                                   \
    X(109, 32, P, WFI_VIEW_MEMBER)                                                                 \
    X(111, 4, P, WFI_ENTITY_REF)                                                                   \
    X(112, 4, P, WFI_ENTITY_REF)                                                                   \
    X(113, 4, E, WFI_BYTES<4>)                                                                     \
    X(114, 4, E, WFI_BYTES<4>)                                                                     \
    X(115, 4, E, WFI_BYTES<4>)                                                                     \
    X(116, 4, E, WFI_BYTES<4>)                                                                     \
    X(117, 4, E, WFI_BYTES<4>)                                                                     \
    X(118, 4, E, WFI_BYTES<4>)                                                                     \
    X(119, 4, E, WFI_BYTES<4>)                                                                     \
    X(120, 8, E, WFI_BYTES<8>)                                                                     \
    X(121, 4, E, WFI_BYTES<4>)                                                                     \
    X(122, 4, P, WFI_ENTITY_REF)                                                                   \
    X(123, 4, P, WFI_ENTITY_REF)                                                                   \
    X(124, 4, P, WFI_ENTITY_REF)                                                                   \
    X(125, 4, P, WFI_LIST_REF)                                                                     \
    X(126, 4, E, WFI_BYTES<4>)                                                                     \
    X(127, 20, P, WFI_TOPO_LISTS)                                                                  \
    X(128, 56, E, WFI_SOLID_INFO)                                                                  \
    X(129, 4, P, WFI_LIST_REF)                                                                     \
    X(130, 4, P, WFI_LIST_REF)                                                                     \
    X(150, 4, P, WFI_ENTITY_REF)                                                                   \
    X(151, 4, P, WFI_ENTITY_REF)                                                                   \
    X(152, 4, P, WFI_ENTITY_REF)                                                                   \
    X(153, 4, P, WFI_ENTITY_REF)                                                                   \
    X(154, 4, E, WFI_BYTES<4>)                                                                     \
    X(155, 4, E, WFI_BYTES<4>)                                                                     \
    X(156, 4, E, WFI_BYTES<4>)                                                                     \
    X(157, 4, E, WFI_BYTES<4>)                                                                     \
    X(158, 4, E, WFI_BYTES<4>)                                                                     \
    X(159, 4, P, WFI_ENTITY_REF)                                                                   \
    X(160, 4, E, WFI_BYTES<4>)                                                                     \
    X(161, 40, E, WFI_SOLID_VALIDATION)                                                            \
    X(200, 12, P, WFI_STRING_ATTRIBUTE)                                                            \
    X(201, 4, P, WFI_TEXT_REF)                                                                     \
    X(202, 8, P, WFI_DIMENSION_TEXT)                                                               \
    X(203, 32, E, WFI_BYTES<32>)                                                                   \
    X(204, 4, E, WFI_BYTES<4>)                                                                     \
    X(205, 4, P, WFI_TEXT_REF)                                                                     \
    X(206, 4, E, WFI_SHORT2)                                                                       \
    X(207, 32, E, WFI_BYTES<32>)                                                                   \
    X(208, 2, E, int16_t)                                                                          \
    X(209, 40, E, WFI_DRAFT_LINE)                                                                  \
    X(210, 48, E, WFI_DRAFT_ARC)                                                                   \
    X(211, 96, P, WFI_TEXT_SEGMENT)                                                                \
    X(212, 32, E, WFI_DRAFT_ARROW)                                                                 \
    X(213, 4, E, WFI_INT_PREFERENCE)                                                               \
    X(214, 16, E, WFI_REAL_PREFERENCE)                                                             \
    X(215, 8, P, WFI_TEXT_PREFERENCE)                                                              \
    X(216, 4, E, WFI_INT_PREFERENCE)                                                               \
    X(217, 16, E, WFI_REAL_PREFERENCE)                                                             \
    X(218, 32, E, WFI_BYTES<32>)                                                                   \
    X(219, 2, E, int16_t)                                                                          \
    X(220, 4, E, WFI_BYTES<4>)                                                                     \
    X(221, 16, E, WFI_BYTES<16>)                                                                   \
    X(222, 24, E, WFI_BYTES<24>)                                                                   \
    X(223, 24, E, WFI_BYTES<24>)                                                                   \
    X(224, 8, E, WFI_BYTES<8>)                                                                     \
    X(225, 8, E, WFI_BYTES<8>)                                                                     \
    X(226, 40, E, WFI_BYTES<40>)                                                                   \
    X(227, 24, E, WFI_BYTES<24>)                                                                   \
    X(228, 32, E, WFI_BYTES<32>)                                                                   \
    X(229, 88, E, WFI_BYTES<88>)                                                                   \
    X(230, 8, P, WFI_INT_ATTRIBUTE)                                                                \
    X(231, 16, P, WFI_REAL_ATTRIBUTE)                                                              \
    X(232, 20, P, WFI_TIME_ATTRIBUTE)                                                              \
    X(233, 4, P, WFI_NULL_ATTRIBUTE)                                                               \
    X(234, 8, P, WFI_TEXT_ATTRIBUTE)                                                               \
    X(235, 40, P, WFI_AREA_FILL)                                                                   \
    X(240, 12, E, WFI_VERSION_TEXT)                                                                \
    X(1000, 8, E, WFI_BYTES<8>)                                                                    \
    X(1001, 56, E, WFI_BYTES<56>)                                                                  \
    X(1002, 32, P, WFI_COLOUR)                                                                     \
    X(1003, 8, E, WFI_BYTES<8>)                                                                    \
    X(1004, 4, E, WFI_BYTES<4>)                                                                    \
    X(1005, 72, E, WFI_BYTES<72>)                                                                  \
    X(1006, 12, E, WFI_BYTES<12>)                                                                  \
    X(1007, 4, E, WFI_BYTES<4>)                                                                    \
    X(1008, 48, E, WFI_BYTES<48>)                                                                  \
    X(1009, 24, E, WFI_BYTES<24>)                                                                  \
    X(1010, 48, E, WFI_BYTES<48>)                                                                  \
    X(1011, 4, E, WFI_BYTES<4>)                                                                    \
    X(1012, 4, E, WFI_BYTES<4>)                                                                    \
    X(1013, 88, E, WFI_BYTES<88>)                                                                  \
    X(1014, 16, E, WFI_BYTES<16>)                                                                  \
    X(1015, 4, E, WFI_BYTES<4>)                                                                    \
    X(1016, 4, E, WFI_BYTES<4>)                                                                    \
    X(1017, 72, E, WFI_BYTES<72>)                                                                  \
    X(1018, 32, E, WFI_BYTES<32>)                                                                  \
    X(1019, 40, E, WFI_BYTES<40>)                                                                  \
    X(1020, 16, E, WFI_BYTES<16>)                                                                  \
    X(1021, 4, E, WFI_BYTES<4>)                                                                    \
    X(1022, 4, E, WFI_BYTES<4>)                                                                    \
    X(1023, 96, E, WFI_BYTES<96>)                                                                  \
    X(1024, 88, E, WFI_BYTES<88>)                                                                  \
    X(1025, 88, E, WFI_BYTES<88>)                                                                  \
    X(1026, 16, E, WFI_BYTES<16>)                                                                  \
    X(1027, 24, E, WFI_BYTES<24>)                                                                  \
    X(1028, 32, E, WFI_BYTES<32>)                                                                  \
    X(1029, 80, E, WFI_BYTES<80>)                                                                  \
    X(1030, 40, E, WFI_BYTES<40>)                                                                  \
    X(1031, 20, E, WFI_BYTES<20>)                                                                  \
    X(1032, 20, E, WFI_BYTES<20>)                                                                  \
    X(1033, 8, E, WFI_BYTES<8>)                                                                    \
    X(1034, 128, E, WFI_BYTES<128>)                                                                \
    X(1035, 12, E, WFI_BYTES<12>)                                                                  \
    X(1036, 12, E, WFI_BYTES<12>)                                                                  \
    X(1037, 12, E, WFI_BYTES<12>)                                                                  \
    X(1038, 8, E, WFI_BYTES<8>)                                                                    \
    X(1039, 4, E, WFI_BYTES<4>)                                                                    \
    X(1040, 8, E, WFI_BYTES<8>)                                                                    \
    X(1041, 16, E, WFI_BYTES<16>)                                                                  \
    X(1042, 4, E, WFI_BYTES<4>)                                                                    \
    X(1043, 20, E, WFI_BYTES<20>)                                                                  \
    X(1044, 8, E, WFI_BYTES<8>)                                                                    \
    X(1045, 4, E, WFI_BYTES<4>)                                                                    \
    X(1046, 20, E, WFI_BYTES<20>)                                                                  \
    X(1047, 4, E, WFI_BYTES<4>)                                                                    \
    X(1048, 24, E, WFI_BYTES<24>)                                                                  \
    X(1049, 16, E, WFI_BYTES<16>)                                                                  \
    X(1050, 16, E, WFI_BYTES<16>)                                                                  \
    X(1051, 56, E, WFI_BYTES<56>)                                                                  \
    X(1052, 48, E, WFI_BYTES<48>)                                                                  \
    X(1053, 32, E, WFI_BYTES<32>)                                                                  \
    X(1054, 20, E, WFI_BYTES<20>)                                                                  \
    X(1055, 8, E, WFI_BYTES<8>)                                                                    \
    X(1056, 32, E, WFI_BYTES<32>)                                                                  \
    X(1057, 20, E, WFI_BYTES<20>)                                                                  \
    X(1058, 32, E, WFI_BYTES<32>)                                                                  \
    X(1059, 32, E, WFI_BYTES<32>)                                                                  \
    X(1060, 8, E, WFI_BYTES<8>)                                                                    \
    X(1061, 32, E, WFI_BYTES<32>)                                                                  \
    X(1062, 24, E, WFI_BYTES<24>)                                                                  \
    X(1063, 40, E, WFI_BYTES<40>)                                                                  \
    X(1064, 12, E, WFI_BYTES<12>)                                                                  \
    X(1065, 16, E, WFI_BYTES<16>)                                                                  \
    X(1066, 16, E, WFI_BYTES<16>)                                                                  \
    X(1067, 40, E, WFI_BYTES<40>)                                                                  \
    X(1068, 12, E, WFI_BYTES<12>)                                                                  \
    X(1069, 32, E, WFI_BYTES<32>)                                                                  \
    X(1070, 176, E, WFI_BYTES<176>)                                                                \
    X(1071, 12, E, WFI_BYTES<12>)                                                                  \
    X(1072, 24, E, WFI_BYTES<24>)                                                                  \
    X(1073, 24, E, WFI_BYTES<24>)                                                                  \
    X(1074, 8, E, WFI_BYTES<8>)                                                                    \
    X(1075, 12, P, WFI_NAMED_WORDS)                                                                \
    X(1076, 12, E, WFI_BYTES<12>)                                                                  \
    X(1077, 16, E, WFI_BYTES<16>)                                                                  \
    X(1078, 32, E, WFI_BYTES<32>)                                                                  \
    X(1079, 24, E, WFI_BYTES<24>)                                                                  \
    X(1080, 12, E, WFI_BYTES<12>)                                                                  \
    X(1081, 24, E, WFI_BYTES<24>)                                                                  \
    X(1082, 32, E, WFI_BYTES<32>)                                                                  \
    X(1083, 24, E, WFI_BYTES<24>)                                                                  \
    X(1084, 32, E, WFI_BYTES<32>)                                                                  \
    X(1085, 4, E, WFI_BYTES<4>)                                                                    \
    X(1086, 40, E, WFI_BYTES<40>)                                                                  \
    X(1087, 16, E, WFI_BYTES<16>)                                                                  \
    X(1088, 32, E, WFI_BYTES<32>)                                                                  \
    X(1089, 32, E, WFI_BYTES<32>)                                                                  \
    X(1090, 20, E, WFI_BYTES<20>)                                                                  \
    X(1091, 8, E, WFI_BYTES<8>)                                                                    \
    X(1092, 16, E, WFI_BYTES<16>)                                                                  \
    X(1093, 12, E, WFI_BYTES<12>)                                                                  \
    X(1094, 4, E, WFI_BYTES<4>)                                                                    \
    X(1095, 8, E, WFI_BYTES<8>)                                                                    \
    X(1096, 12, E, WFI_BYTES<12>)                                                                  \
    X(1097, 8, E, WFI_BYTES<8>)                                                                    \
    X(1098, 4, E, WFI_BYTES<4>)                                                                    \
    X(1099, 16, E, WFI_BYTES<16>)                                                                  \
    X(1100, 12, E, WFI_BYTES<12>)                                                                  \
    X(1101, 24, E, WFI_BYTES<24>)                                                                  \
    X(1102, 8, E, WFI_BYTES<8>)                                                                    \
    X(1106, 4, E, WFI_BYTES<4>)                                                                    \
    X(1107, 72, E, WFI_BYTES<72>)                                                                  \
    X(1108, 8, E, WFI_BYTES<8>)                                                                    \
    X(1109, 24, E, WFI_BYTES<24>)                                                                  \
    X(1110, 48, E, WFI_BYTES<48>)                                                                  \
    X(1111, 48, E, WFI_BYTES<48>)                                                                  \
    X(1112, 48, E, WFI_BYTES<48>)                                                                  \
    X(1113, 28, E, WFI_BYTES<28>)                                                                  \
    X(1114, 24, E, WFI_BYTES<24>)                                                                  \
    X(1115, 40, E, WFI_BYTES<40>)                                                                  \
    X(1116, 96, E, WFI_BYTES<96>)                                                                  \
    X(1117, 120, E, WFI_BYTES<120>)                                                                \
    X(1118, 28, E, WFI_BYTES<28>)                                                                  \
    X(1119, 384, E, WFI_BYTES<384>)                                                                \
    X(1120, 12, E, WFI_BYTES<12>)                                                                  \
    X(1121, 88, E, WFI_BYTES<88>)                                                                  \
    X(2620, 24, E, WFI_POINT)                                                                      \
    X(2630, 80, E, WFI_LINE)                                                                       \
    X(2650, 128, E, WFI_CIRCLE)                                                                    \
    X(2660, 136, E, WFI_ELLIPSE)                                                                   \
    X(2690, 96, P, WFI_BCURVE)                                                                     \
    X(2691, 176, E, WFI_BYTES<176>)                                                                \
    X(2760, 80, E, WFI_CYLINDER)                                                                   \
    X(2770, 88, E, WFI_CONE)                                                                       \
    X(2780, 80, E, WFI_SPHERE)                                                                     \
    X(2790, 80, P, WFI_REVOLUTION)                                                                 \
    X(2800, 56, P, WFI_EXTRUSION)                                                                  \
    X(2810, 16, P, WFI_OFFSET_SURFACE)                                                             \
    X(2920, 88, E, WFI_TORUS)                                                                      \
    X(2960, 96, E, WFI_PLANE)                                                                      \
    X(2990, 40, P, WFI_BSURFACE)

// The count is the number of rows in the list above and not the highest id, since the ids have
// gaps, such as the one from 1121 to 2620. It is written by hand, so a row added to the list needs
// it raised by one, and an id above 2990 needs the maximum raised as well.
enum { WFI_RECORD_DESC_COUNT = 293, WFI_RECORD_DESC_MAX_ID = 2990 };

// The element type of descriptor ID.
template <int ID> struct wfi_layout;
// Turns each row into a specialisation: X(42, 40, P, WFI_SPAN) makes wfi_layout<42>::element a
// WFI_SPAN. The size and the kind are not used here. Because the type is pasted in front of a name
// in a typedef, a row needs a plain type name; a bare array type such as char[8] would not compile
// and has to be wrapped in a struct.
#define WFI_LAYOUT_DECLARE(id, size32, kind, type)                                                 \
    template <> struct wfi_layout<id> {                                                            \
        typedef type element;                                                                      \
    };
// Two rows with the same id would define one specialisation twice and stop the build. An id
// without a row keeps only the declared, undefined template, so WFI_LAYOUT(39) is a compile error
// and not a wrong cast.
WFI_RECORD_LAYOUTS(WFI_LAYOUT_DECLARE)
#undef WFI_LAYOUT_DECLARE
#define WFI_LAYOUT(id) wfi_layout<id>::element

// Layouts without pointers keep their size; the others are at least as large.
#define WFI_LAYOUT_CHECK_E(id, size32, type)                                                       \
    static_assert(sizeof(type) == size32, "layout of descriptor " #id " changed its size");
#define WFI_LAYOUT_CHECK_P(id, size32, type)                                                       \
    static_assert(sizeof(type) >= size32 && alignof(type) == alignof(void *),                      \
                  "pointer-bearing layout of descriptor " #id);
#define WFI_LAYOUT_CHECK(id, size32, kind, type) WFI_LAYOUT_CHECK_##kind(id, size32, type)
WFI_RECORD_LAYOUTS(WFI_LAYOUT_CHECK)
#undef WFI_LAYOUT_CHECK

extern "C" {
// The shared table of the 293 descriptors, in ascending id order.
extern const WFI_RECORD_DESC wfi_record_desc_table[WFI_RECORD_DESC_COUNT];
// The table row of descriptor id; none for an id that is not in the table.
const WFI_RECORD_DESC *wfi_record_desc(int id);
}
// For an id known when compiling: it gives the address of the row with no search at run time. An
// id held in a variable cannot be a template argument and has to go through wfi_record_desc, whose
// result must be tested for an id that is not in the table. The function template may be declared
// below, as the macro is expanded only where it is used.
#define WFI_DESC(id) (&wfi_record_desc_table[wfi_record_desc_index<id>()])

// Row of descriptor ID in the table, found when compiling.
template <int ID> consteval int wfi_record_desc_index()
{
    // Counts the rows passed so far, so it is a position in the list and never looks at the table
    // itself. The table must therefore have its rows in exactly the order of the list, or WFI_DESC
    // would point to the descriptor of another id.
    int i = 0;
// The lower-case id is the number from the row and the upper-case ID is the template argument; the
// two differ only in case and must not be merged, or the test would compare a number with itself.
#define WFI_ROW_INDEX(id, size32, kind, type)                                                      \
    if (id == ID) return i;                                                                        \
    ++i;
    // Expands to one test and one increment per row. For ID 40 the 38 rows of ids 1 to 38 are
    // passed and 38 is returned; ID 2990 gives 292, the last row. For an id that matches no row,
    // control gets to the throw, which is not allowed in a constant evaluation, so the build stops
    // there.
    WFI_RECORD_LAYOUTS(WFI_ROW_INDEX)
#undef WFI_ROW_INDEX
    throw "no descriptor of that id";
}
