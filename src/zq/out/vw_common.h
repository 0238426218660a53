// The view creators' shared routines: making objects view-dependent in a view, erasing them,
// changing their display over a range, the same for every object of a component, the new view
// of record 600, and the placing of a view on a drawing.
#pragma once

struct WFI_ENTITY;

extern "C" {

// Makes the object dependent on the view (a group: each member, recursively).
int vw_add_vdep(int *view, int object);
// Removes the object's edits in the view when it has any, then erases it there.
int vw_rm_vmod_add_verase(int *view, int object);
// Changes the object's display in the view over the two parameters.
int vw_rm_add_vmod(int *view, int object, const double parameters[2], int colour, int font,
                   int width);
// Every displayable object of the component's part occurrence (components recursively): mode 1
// made view-dependent, mode 2 erased in the view.
int vw_mod_cmpnt(int *view, int component, int mode);

// A new view with its orientation, centre, scale, perspective point, clipping (descriptor 13
// element), second point and scale, layer mask (descriptor 22 words, bit n-1 for layer n),
// value and setting; *tag the view. Returns the status of setting its clipping.
int zqof6000(const char *name, const double orientation[9], const double centre[3], double scale,
             const double third[3], const void *clip_record, const double second[3],
             double second_scale, const unsigned short *layer_mask, double real51, int setting,
             int *tag);
// A new layout of the named views (count of them), made current; *tag the layout.
int zqof6100(int *tag, const char *name, const char names[][31], int count);
// Places the view on the drawing at placement {x, y}, growing the sheet and moving the views
// already placed so that every view lies at non-negative sheet coordinates; the offsets and the
// box {x min, y min, x max, y max} are carried from view to view of one drawing.
int zqof6200(const char *drawing_name, int drawing, int view, int units, const double placement[2],
             double sheet_size[2], double *offset_x, double *offset_y, double box[4],
             int *placed_view);
// 1 when the view, placed at (x, y), must be moved for the offsets (move: by how much), else 0.
int check_view_center(const char *view_name, double x, double y, const double *offset_x,
                      const double *offset_y, double move[2]);
// Moves the view's centre (and its reference point with it) by move x factor.
int move_view_center(const char *view_name, const double move[2], double factor);

// Makes the remembered layout current again when both names are given and the current layout
// or work view differs from them (in the first 30 characters).
void vw_restore_layout(const char *layout, const char *view);

} // extern "C"
