// Check-fault report: one message per fault left in a body's last check, with the check code
// and the kernel's name for it; missing geometry forbids making a CAD body.
#include "chk_report.h"

#include <stdio.h>

#include "kv_journal.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Turns the faults of a body check into user messages. zqof_analyze_ferr walks two parallel kernel
// lists, fault codes and the entities concerned, looks up each entity's class and passes it with
// the code to zqof_check_fault_text for the wording. That lookup keeps no state and returns string
// literals, which the caller must not free. Messages are the main output; missing geometry is also
// signalled through no_body.
extern "C" const char *zqof_check_fault_text(int code, int entity_class)
{
    switch (code) {
        case 13801: return "RTSTNG: Body is inside out.";
        case 13802: return "RTSTCR: Data Structure Corrupt.";
        case 13803: return "RTSTMG: Missing Geometry.";
        case 13804: return "RTSTSX: Self-intersecting topology.";
        case 13805:
            // Any class but surface gets the edge curve wording, including the 0 passed when the
            // entity could not be read.
            return entity_class == VK_CLASS_SURFACE ? "RTSTGX: Self-intersecting face surface"
                                                    : "RTSTGX: Self-intersecting edge curve.";
        case 13806: return "RTSTDG: Degenerate geometry.";
        case 13807: return "RTSTIN: Inconsistent geometry and topology.";
        case 13808:
            return entity_class == VK_CLASS_SURFACE ? "RTSTIG: Invalid face surface geometry."
                                                    : "RTSTIG: Invalid edge curve geometry.";
        case 13809: return "RTSTSZ: Size settings differ.";
        case 13810: return "RTSTBX: Box size violation.";
        case 13812: return "RTSTCF: Failure in checking attempt.";
        case 13813: return "RTSTWG: Withdrawn geometry types.";
        case 13814: return "RTSTMD: Consistency mending enacted.";
        case 13815: return "RTSTIO: Body was inside out.";
        case 13816: return "RTSTFF: Face-Face inconsistency.";
        case 13817: return "RTSTOC: Open curve on ring edge.";
        case 13818: return "RTSTVC: Vertex not on curve.";
        case 13819: return "RTSTER: Edge reversed.";
        case 13820: return "RTSTSP: SP-curve of edge not within edge tolerance.";
        case 13821: return "RTSTVT: Vertices touch.";
        case 13822: return "RTSTVS: Vertex not on surface.";
        case 13823: return "RTSTES: Edge not on surface.";
        case 13824: return "RTSTEO: Edges incorrectly ordered at vertex.";
        case 13825: return "RTSTMV: Missing vertex at surface singularity.";
        case 13826: return "RTSTLC: Loops inconsistent.";
        case 13827:
            // Here the deciding class is face, not surface as for 13805 and 13808.
            return entity_class == VK_CLASS_FACE ? "RTSTGC: Face surface not G1-continuous."
                                                 : "RTSTGC: Edge curve not G1-continuous.";
        case 13828: return "RTSTSH: Inconsistent shells.";
        case 13829: return "RTSTFC: Failure during face-face check.";
        case 13830: return "RTSTEF: Illegal edge-face intersection.";
        case 13831: return "RTSTEE: Illegal edge-edge intersection.";
        case 13832: return "RTSTFO: Faces out of order around edge.";
        case 13833: return "RTSTSG: Shell geometry snd topology inconsistent.";
        case 13834: return "RTSTAC: Acorn shell clashes with another shell.";
        case 13835: return "RTSTRS: Regions of body are inconsistent.";
        case 13836: return "RTSTID: Invalid or duplicate identifiers.";
        // 13811 has no case of its own and ends here too.
        default: return "------: Return Code UNKNOWN.";
    }
}

// Sets *no_body to 1 on a fault 13803 but never clears it, so the caller must initialise it. The
// result is 0 even when reading the lists stops early; a count of 0 reports nothing.
extern "C" int zqof_analyze_ferr(int fault_count, int32_t codes, int32_t entities, int *no_body,
                                 int solid_kind)
{
    const char *kind = solid_kind >= 3 ? "solid" : "sheet";
    const int message = solid_kind == 4 ? ZQ_MSG_SOLID_CHECK_FAULT : ZQ_MSG_SHEET_CHECK_FAULT;
    char text[80];
    // The kernel lists are read from position 1, hence the loop bounds.
    for (int i = 1; i <= fault_count; i++) {
        // Declared inside the loop so that the class and type of one fault's entity cannot carry
        // over to the next.
        int32_t code = 0, entity = 0, words[3] = {0, 0, 0};
        int one = 1, three = 3, n = 0, ifail = 0;
        kid_gtinli_(&codes, &i, &one, &code, &ifail);
        // Without a code there is nothing to report, so the remaining faults are dropped too.
        if (ifail) break;
        kid_gttgli_(&entities, &i, &one, &entity, &ifail);
        // An unreadable entity does not lose the fault: words stays zero and the code is still
        // reported.
        if (ifail) entity = 0;
        if (entity) kid_enenty_(&entity, &three, &n, words, &ifail);
        text[0] = '\0';
        snprintf(text, sizeof text, "%s", zqof_check_fault_text(code, words[1]));
        if (code == 13803) *no_body = 1;
        // Invalid geometry on an SP-curve gives no message; other entity types with 13808 are
        // reported.
        if (code == 13808 && words[2] == VK_TYPE_SPCURVE) continue;
        xlfui_processMessage(message, 0, kind, code, text);
    }
    return 0;
}
