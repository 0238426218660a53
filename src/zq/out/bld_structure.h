// The structure of the work part built from neutral records: groups, reference sets, component
// instances of other part files, layer categories and part attributes. The creators of records
// 110, 120, 150, 630 and 640 are declared with the dispatcher's table (bld_creators.h); these are
// the routines beside them.
#pragma once

struct WFI_ENTITY;

extern "C" {

// Adds member to the reference set *refset, creating the set (name, orientation, origin) when
// *refset is 0; member 0 (or a failed -99999) adds nothing. A member that is a group brings its
// members too. The status of the CAD calls.
int zqof5810(const char *name, const double orientation[9], const double origin[3], int *refset,
             int member);
// When *refset is a reference set and object a group: the members of its member groups first,
// then all its members at once. 0, or the status of the CAD calls.
int addGroupMembersToRefSet(int *refset, int object);
// Blanks every member of the group, descending into member groups; the number of its members.
int blankGroupMembers(int group);

// Places an instance of part file part_name in the work part (the scale is not passed: an
// instance is never scaled). *occurrence: its occurrence, or 0 when it failed or when a file
// did not load (messages 543 and 542); a failure gives message 37156 and its status.
int zq_instance_part(const char *instance_name, const char *part_name, const char *refset_name,
                     const double orientation[9], const double origin[3], double scale, int layer,
                     int *occurrence);

// A layer category from a level record (descriptor 1075 the name, descriptor 40 the layers).
int zqoigslevelfunction(WFI_ENTITY *record, int *tag);

} // extern "C"
