// Orientation matrices and coordinate systems of created objects, the unit factor between the
// work part and the kernel, the model bounds record and a group wrapper.
#pragma once

struct WFI_ENTITY;

extern "C" {

// Creator of record 550: the matrix object of descriptor 16 (the identity without it).
int zqo0550(WFI_ENTITY *record, int *tag);
// Attaches the record's orientation (descriptor 102, else 16, else through 109) to *object.
int zqo0550a(WFI_ENTITY *record, int *object);
// Matrix object of a matrix (orthonormalised first); failures reported with message 37169.
int zqof5030(const double matrix[9], int *out);
// Gives the object the matrix object when its type carries one: 0, or 1 when matrix is not a
// matrix object.
int zqof5034(const int *object, int matrix);
// Coordinate system from an origin and the X and Y axes (axes[0..2] X, axes[3..5] Y).
int zqof5035(const double origin[3], const double axes[6], int *out);
// 1 when objects of that CAD type can carry a matrix.
int mtxchk(int type);
// Kernel metres per part length unit of the work part: 0.001 millimetre, 0.0254 inch; 0.001
// when there is no work part or its units are of neither kind.
double getzq2kv(void);
// Creator of record 2: sets the model bounds of the work part (descriptor 13) and makes no
// object.
int zqo0002(WFI_ENTITY *record, int *tag);
// Adds member to *group, creating the group with it when *group is 0.
int zqof5510(int *group, int member);

} // extern "C"
