// B-rep export of one body object: record 700, body record 2530 with solid information,
// topology lists and validation properties, the export-side solid counts, and the choice of
// geometry reader for each face, edge and vertex by its kernel class.
#include "zqi_bodies.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "kvi_readers.h"
#include "presolid_stats.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_faces.h"
#include "zqi_facets.h"
#include "zqi_switches.h"

namespace {

enum { MSG_FACET_ERROR = 37200, MSG_NO_FACETS = 37201 };

int words_of(int32_t entity, int32_t w[3])
{
    // Cleared first, so that after a failed enquiry the words match no class and a caller that
    // goes on comparing them picks no reader.
    w[0] = w[1] = w[2] = 0;
    int three = 3, n = 0, ifail = 0;
    enenty_(&entity, &three, &n, w, &ifail);
    return ifail;
}

bool is_curve_reader(int32_t type)
{
    return type == VK_TYPE_LINE || type == VK_TYPE_CIRCLE || type == VK_TYPE_ELLIPSE ||
           type == 3004 || type == VK_TYPE_BCURVE || type == 3008 || type == VK_CLASS_EDGE;
}

// The torus goes out as a torus unless its radii make it self-intersecting.
bool proper_torus(int32_t surface)
{
    // Radii 5 and 2 pass, 1 and 3 do not; a negative major radius passes from its absolute value
    // up, so -5 and 3 pass and -2 and 3 do not. A failed enquiry counts as not proper, which sends
    // the surface to the B-surface reader.
    int type = 0, sense = 0, ifail = 0;
    double p[3], d[3], major = 0, minor = 0;
    outsur_(&surface, &type, p, d, &major, &minor, &sense, &ifail);
    if (ifail) return false;
    return major > minor || major == 0 || (major < 0 && fabs(major) >= minor);
}

// Counts a solid (kernel type 5601) by how it went out.
void count_solid(bool failed, int kind)
{
    // Failure is tested first, whatever the kind says. After that the kind decides: a solid that
    // ret_top turned into 5602, because a face or edge could not be read, counts as gone to
    // sheets.
    if (failed)
        count_presolid_bad();
    else if (kind == VK_BODY_TYPE_SOLID)
        count_presolid_good();
    else
        count_presolid_to_sheets();
}

} // namespace

extern "C" {

// Sorts the geometry by its class words, swaps a trimmed curve for something readable, then calls
// one reader. Success with a null *out is possible, for a zero key or a type without a reader, so
// callers must test the record as well as the code.
int cre_wfi_ent(WFI_ENTITY **body_record, int32_t *label, int32_t *key, WFI_ENTITY **out)
{
    *out = nullptr;
    // The sign of the key only marks a reversed face; kernel calls need the bare tag, and the sign
    // is put back in signed_surface for the surface readers.
    int32_t k = abs(*key), w[3];
    if (k == 0) return 0;
    int rc = words_of(k, w);
    if (rc) return rc;
    if (w[0] == VK_CLASS_GEOMETRY && w[1] == VK_CLASS_CURVE && w[2] == VK_TYPE_TRCURVE) {
        int32_t basis = 0;
        double range[2] = {0, 0}, start[3], end[3];
        int ifail = 0;
        outrcu_(&k, &basis, start, end, range, &ifail);
        int32_t lw[3] = {0, 0, 0};
        // A trim over 0 to 1, within 1e-5, is read as its basis curve; 0.2 to 0.8 is not. words_of
        // stands last because it overwrites w: when it succeeds, w describes the basis and the
        // switches below choose the basis curve's reader.
        if (ifail == 0 && fabs(range[0]) <= 1e-5 && fabs(range[1] - 1) <= 1e-5 &&
            words_of(basis, w) == 0) {
            k = basis;
        } else if (words_of(*label, lw) == 0 && lw[1] == VK_CLASS_EDGE) {
            // Any other range is read through the edge, as a B-curve over the edge.
            k = *label;
            // The words must follow k to the edge, otherwise the type worked out below would still
            // be that of the trimmed curve.
            w[0] = lw[0];
            w[1] = lw[1];
            w[2] = 0;
        } else {
            printf("\n\rUnable to process Trimmed Curve\n\r");
        }
    }
    WFI_ENTITY *body = body_record ? *body_record : nullptr;
    const int part = WFI_PART_EXPORT;
    const int32_t edge = *label, signed_surface = *key < 0 ? -k : k;
    // Edges and points are chosen by class, other geometry by its type word, so that one value can
    // drive both switches.
    int32_t type = w[0] == VK_CLASS_TOPOLOGY && w[1] == VK_CLASS_EDGE ? VK_CLASS_EDGE : w[2];
    if (w[0] == VK_CLASS_GEOMETRY && w[1] == VK_CLASS_POINT) type = VK_CLASS_POINT;
    WFI_ENTITY *rec = nullptr;
    // The kernel form keeps B-splines as the kernel gives them.
    if (kv_bspline_in_kv_form()) {
        switch (type) {
            case VK_TYPE_LINE:
            case VK_TYPE_CIRCLE:
            case VK_TYPE_ELLIPSE: rc = kvianalytic(edge, part, &rec); break;
            case 3004:
            case VK_TYPE_BCURVE:
            case 3008: rc = kviedge_kv(edge, part, &rec); break;
            case VK_CLASS_EDGE: rc = kviedge_kv(k, part, &rec); break;
            case VK_TYPE_BSURF:
            case CLASSIC_SURFACE_BLEND:
            case VK_TYPE_OFFSET:
            case CLASSIC_SURFACE_SWEPT:
                rc = kvibssurf_kv(*label, signed_surface, part, &rec);
                break;
            case VK_TYPE_TORUS:
                // A proper torus is left alone here, with neither record nor code, and so reaches
                // kvitorus in the second switch.
                if (!proper_torus(k)) rc = kvibssurf_kv(*label, signed_surface, part, &rec);
                break;
        }
        // A record or a failure ends the choice: type 0 matches no case below and also skips the
        // range element. With neither, as for planes and cylinders, the ordinary readers take
        // over.
        if (rec || rc) type = 0;
    }
    switch (type) {
        case VK_CLASS_POINT: rc = kvipoint(k, part, &rec); break;
        case VK_TYPE_LINE: rc = kviline(edge, k, part, &rec); break;
        case VK_TYPE_CIRCLE: rc = kvicircle(edge, k, part, &rec); break;
        case VK_TYPE_ELLIPSE: rc = kviellipse(edge, k, part, &rec); break;
        case 3004:
        case VK_TYPE_BCURVE:
        case 3008: rc = kviedge_zq(body, edge, k, part, &rec); break;
        // Here k is itself the edge, either given as the key or put in place of a trimmed curve,
        // so it serves as both arguments.
        case VK_CLASS_EDGE: rc = kviedge_zq(body, k, k, part, &rec); break;
        case VK_TYPE_SPCURVE: rc = kvispcurve(*label, part, &rec); break;
        case VK_TYPE_PLANE: rc = kviplane(*label, signed_surface, part, &rec); break;
        case VK_TYPE_CYL: rc = kvicylinder(*label, signed_surface, part, &rec); break;
        case VK_TYPE_CONE: rc = kvicone(*label, signed_surface, part, &rec); break;
        case VK_TYPE_SPHERE: rc = kvisphere(*label, signed_surface, part, &rec); break;
        case VK_TYPE_TORUS:
            rc = proper_torus(k) ? kvitorus(*label, signed_surface, part, &rec)
                                 : kvibssurf_zq(body, *label, signed_surface, part, &rec);
            break;
        case VK_TYPE_BSURF:
        case CLASSIC_SURFACE_BLEND:
        case VK_TYPE_OFFSET: rc = kvibssurf_zq(body, *label, signed_surface, part, &rec); break;
        case CLASSIC_SURFACE_SWEPT: rc = kviswept(body, *label, signed_surface, part, &rec); break;
        case VK_TYPE_SPUN: rc = kviswung(body, *label, signed_surface, part, &rec); break;
        default: break;
    }
    // The record is tested, not the code, because a reader may return both: kviswept hands out its
    // record along with the failure of the face box. Such a record is still completed below and
    // returned with that code.
    if (!rec) return rc;
    // Leaves lines, circles, ellipses and B-curves from the ordinary readers, which get the edge's
    // parameter range as an element. If the kernel gives no range the failure is cleared and the
    // record goes out without one.
    if (is_curve_reader(type) && type != 3004 && type != 3008 && type != VK_CLASS_EDGE) {
        int32_t curve = 0;
        double range[2];
        int ifail = 0;
        ougeef_(&edge, &curve, range, &ifail);
        void *q = nullptr;
        if (ifail == 0 && wfi_create_record_of_type(rec, WFI_DESC(2), &q) == 0)
            *static_cast<WFI_RANGE *>(q) = WFI_RANGE{range[0], range[1]};
        else if (ifail)
            clear_last_VK_failure();
    }
    // Labelled with the key as it came in, sign included, even when a basis curve or an edge was
    // read in its place.
    wfi251(rec, *key);
    wfi241(rec, 2);
    *out = rec;
    return rc;
}

int zqi0700(int32_t body, int subtype, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    // Objects of another subtype, and below bodies that are neither solid nor sheet, are passed
    // over: the result is 0 and *out stays null.
    if (subtype != 0) return 0;
    tag_t object = body;
    int32_t kernel = es7010_(&object);
    int type = 0, ifail = kernel ? 0 : VK_ERR_BAD_TAG;
    if (ifail == 0) enbyty_(&kernel, &type, &ifail);
    if (ifail) {
        failure_occurred(ifail);
        return ifail;
    }
    if (type != VK_BODY_TYPE_SOLID && type != VK_BODY_TYPE_SHEET) return 0;
    WFI_ENTITY *rec = nullptr;
    int st = wfi200(WFI_TYPE_SOLID, &rec);
    if (st == 0) st = wfi251(rec, body);
    if (st == 0) st = wfi115(part, rec);
    if (st != 0) return st;
    *out = rec;
    // From here the caller already holds the record 700, so a later failure returns its code with
    // *out still set.
    const int32_t display = zqi_display_word(body);
    wfi246(rec, 0, 0, display);
    const bool solid = type == VK_BODY_TYPE_SOLID;
    int result = 0;
    if ((solid && process_solids_to_brep()) || (!solid && process_sheets_to_brep())) {
        if (scribe_solid_faces() && scr_per_fac) scr_per_fac(body, kernel);
        WFI_ENTITY *brec = nullptr;
        bool store_failed = (st = wfi200(WFI_TYPE_BREP_BODY, &brec)) != 0;
        void *q = nullptr;
        if (!store_failed && solid_info_required()) {
            store_failed = (st = wfi_create_record_of_type(brec, WFI_DESC(128), &q)) != 0;
            if (!store_failed) XLF_get_solid_info(body, static_cast<WFI_SOLID_INFO *>(q));
        }
        // kind starts as the body's own type and ret_top may lower it from 5601 to 5602; type
        // itself stays, so a solid is still counted as a solid further down.
        int kind = type, rc = 0;
        WFI_LIST *lists[4] = {nullptr, nullptr, nullptr, nullptr};
        if (!store_failed)
            rc = ret_top(body, kernel, &brec, &lists[0], &lists[1], &lists[2], &lists[3], &kind);
        // -1 means the lists were made although the kernel reported trouble, so the body is stored
        // like one with 0. Element 38 keeps the code, which is how the -1 remains visible on the
        // body record.
        if (!store_failed && (rc == 0 || rc == -1)) {
            if ((st = wfi_create_record_of_type(brec, WFI_DESC(127), &q)) == 0) {
                WFI_TOPO_LISTS *t = static_cast<WFI_TOPO_LISTS *>(q);
                *t = WFI_TOPO_LISTS{lists[0], lists[1], lists[2], lists[3],
                                    kind == VK_BODY_TYPE_SOLID ? 4 : 2};
            }
            // From here each step runs only while st is 0, so the first failure stops the rest and
            // its code is the one returned.
            for (int i = 0; i < 4 && st == 0; i++) st = wfi815(part, lists[i]);
            if (st == 0 && (st = wfi_create_record_of_type(brec, WFI_DESC(38), &q)) == 0)
                *static_cast<int16_t *>(q) = (int16_t)rc;
            if (st == 0) st = wfi115(part, brec);
            if (st == 0 && (st = wfi_create_record_of_type(rec, WFI_DESC(150), &q)) == 0)
                static_cast<WFI_ENTITY_REF *>(q)->entity = brec;
            if (st == 0) st = wfi241(brec, 2);
            if (st == 0) st = wfi246(brec, 0, 0, display);
            store_failed = st != 0;
        }
        if (solid) {
            const bool failed = store_failed || (rc != 0 && rc != -1);
            count_solid(failed, kind);
            // Validation properties go only onto a solid that is still of kind 5601. A failure
            // here changes neither the count nor the result.
            if (!failed && kind == VK_BODY_TYPE_SOLID &&
                xlfui_isChooseField_str("EXPORT_VALPROPS", "On", nullptr)) {
                // The properties go out only when the enquiry gave them.
                WFI_SOLID_VALIDATION v = {};
                if (XLF_get_solid_validation_info(body, &v, part) == 0 &&
                    wfi_create_record_of_type(brec, WFI_DESC(161), &q) == 0)
                    *static_cast<WFI_SOLID_VALIDATION *>(q) = v;
            }
        }
        // A storing failure takes precedence over the code of ret_top, and -1 is not passed on:
        // such a body returns 0.
        if (store_failed && st != 0)
            result = st;
        else if (rc != 0 && rc != -1)
            result = rc;
    }
    // Facets go onto the record 700 whether or not the body also went out as B-rep.
    if (produce_facetted_solid() && build_facets && build_facets(body, rec, part) != 0)
        xlfui_processMessage(MSG_NO_FACETS, 0, "NO FACETTED SOLID PROCESSED, due to above error");
    // Failed facetting gives only the message and leaves the B-rep result as it is.
    return result;
}

void process_error(int *status, const char *text, int *tag)
{
    // Each pointer may be null; a 0 or an empty text then goes into the message.
    xlfui_processMessage(MSG_FACET_ERROR, 0, status ? *status : 0, text ? text : "",
                         tag ? *tag : 0);
}

} // extern "C"
