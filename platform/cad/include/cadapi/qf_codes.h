/* Result codes of the CAD interface. Every QF_ routine returns 0 on success or one of these;
 * QF_get_fail_message gives the text of each. */
#ifndef CADAPI_QF_CODES_H
#define CADAPI_QF_CODES_H

#define QF_OK 0

/* Session and arguments */
#define QF_ERR_NOT_INITIALIZED    640001 /* the CAD interface has not been started */
#define QF_ERR_BAD_TAG            640002 /* the tag names no live object */
#define QF_ERR_WRONG_TYPE         640003 /* the object is of the wrong type for the operation */
#define QF_ERR_BAD_ARGUMENT       640004 /* an argument is missing or out of range */
#define QF_ERR_NO_MEMORY          640005 /* no memory left */
#define QF_ERR_NO_WORK_PART       640006 /* there is no work part */
#define QF_ERR_NOT_SUPPORTED      640007 /* the operation is not available in this CAD layer */
#define QF_ERR_NAME_TOO_LONG      640008 /* a name or title is longer than its limit */
#define QF_ERR_BAD_LAYER          640009 /* a layer number outside 1..256 or a bad layer status */
#define QF_ERR_NOT_SAME_PART      640010 /* the objects belong to different parts */
#define QF_ERR_KERNEL             640011 /* the modelling kernel refused the body */
#define QF_ERR_PART_MODIFIED      640012 /* the part is modified and was not closed */
#define QF_ERR_BAD_CURVE          640013 /* the curve data are not a valid curve */
#define QF_ERR_BAD_DISPLAY        640014 /* a colour, font or width outside its range */
#define QF_ERR_NOT_FOUND          640015 /* no attribute, member or component of that kind */
#define QF_ERR_BAD_LIST           640016 /* a list index outside the list */
#define QF_WARN_FIT_POINTS_MERGED 875108 /* fitted spline made; coincident points were taken once */
#define QF_ERR_DEGENERATE_LINE    875136 /* the two ends of the line coincide */

/* Part files */
#define QF_ERR_FILE_NOT_FOUND  641001 /* no file of that name */
#define QF_ERR_NOT_A_PART_FILE 641002 /* the file is not a part file */
#define QF_ERR_PART_DAMAGED    641003 /* the part file is damaged or incomplete */
#define QF_ERR_PART_TOO_NEW                                                                        \
    641004 /* the part file has a newer schema version than this layer reads */
#define QF_ERR_WRITE_FAILED                                                                        \
    641005 /* the part file could not be written; any earlier file is unchanged */
#define QF_ERR_NAME_IN_USE 641006 /* another loaded part has that file name */
#define QF_ERR_FILE_ACCESS 641007 /* the file or its directory cannot be read or written */
#define QF_LOAD_OK         641058 /* load status of a component part that loaded */
#define QF_IMPORT_PARTIAL  641061 /* part imported, but some objects could not be merged */

/* Coordinate systems */
#define QF_ERR_MATRIX_NOT_ORTHO 1105004 /* the matrix is not orthonormal */

#endif
