// The records made at the start of every part read: drafting preferences (record 3), the part
// header (record 4) with its version text and visible layers, and the units records.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "cadapi/qf_legacy.h"
#include "reader_support.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bits.h"
#include "zqi_readers.h"
#include "zqi_road.h"

// Sets preferences, layers or a part kind, runs the start of a read, and looks the resulting
// records up by type in the neutral part. The settings must come before im_init_param or
// zqimprtinit, because the records show the state at the time of that call. The last test calls
// read_zq_version directly to see what it leaves behind on failure.
extern "C" int read_zq_version(const char *part_name, WFI_VERSION_TEXT *element);

using namespace readertest;

namespace {

int count_of_desc(WFI_ENTITY *e, int id)
{
    int n = 0;
    wfi305(e, wfi_record_desc(id), &n);
    return n;
}

// Gives null when the part has no record of the type, so the tests can stop before using it.
WFI_ENTITY *first_of(int part, int type)
{
    WFI_ENTITY *e = nullptr;
    return wfi135(part, type, &e) == 0 ? e : nullptr;
}

class PartStart : public ReaderTest {
protected:
    std::string work_name()
    {
        char name[QF_MAX_FSPEC_LEN + 1] = "";
        QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), name);
        return name;
    }
};

} // namespace

TEST_F(PartStart, DraftingPreferencesAreNumberedInTheirGroups)
{
    int ints[100] = {0};
    double reals[70] = {0};
    char radius[8] = "", diameter[8] = "";
    // The current preferences are fetched first, so that the set call changes a few entries and
    // passes the others back as they were.
    ASSERT_EQ(QF_DRF_ask_preferences(ints, reals, radius, diameter), 0);
    ints[4] = 0x12345;
    // Numbers start at 1, so reals[48] is preference 49, the last one in the group of 49.
    reals[48] = 2.5;
    ASSERT_EQ(QF_DRF_set_preferences(ints, reals, "R", "DIA"), 0);
    ASSERT_EQ(im_init_param(1), 0);
    WFI_ENTITY *e = first_of(1, WFI_TYPE_DRAFTING_PARAMETERS);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(count_of_desc(e, 213), 90);
    EXPECT_EQ(count_of_desc(e, 214), 49);
    EXPECT_EQ(count_of_desc(e, 215), 2);
    EXPECT_EQ(count_of_desc(e, 216), 6);
    EXPECT_EQ(count_of_desc(e, 217), 1);
    WFI_INT_PREFERENCE *i5 = nullptr;
    ASSERT_EQ(wfi_element<213>(e, 5, &i5), 0);
    EXPECT_EQ(i5->number, 5);
    EXPECT_EQ(i5->value, 0x2345); // the low 16 bits
    WFI_REAL_PREFERENCE *r49 = nullptr;
    ASSERT_EQ(wfi_element<214>(e, 49, &r49), 0);
    EXPECT_EQ(r49->number, 49);
    EXPECT_EQ(r49->value, 2.5);
    WFI_TEXT_PREFERENCE *s1 = nullptr, *s2 = nullptr;
    ASSERT_EQ(wfi_element<215>(e, 1, &s1), 0);
    ASSERT_EQ(wfi_element<215>(e, 2, &s2), 0);
    // Texts are padded with blanks to six characters: R gets five and DIA three.
    EXPECT_STREQ("R     ", s1->text);
    EXPECT_STREQ("DIA   ", s2->text);
    EXPECT_EQ(s2->number, 2);
}

TEST_F(PartStart, TheHeaderHasTheVersionAndTheVisibleLayers)
{
    point(0, 0, 0);
    std::string path = dir + "/start.prt";
    ASSERT_EQ(QF_PART_save_as(path.c_str()), 0);
    // Layers 7 and 8 get statuses on either side of the limit between a cleared and a set bit.
    ASSERT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0);
    ASSERT_EQ(QF_LAYER_set_status(8, QF_LAYER_VISIBLE_ONLY), 0);
    ASSERT_EQ(zqimprtinit(path.c_str(), 1), 0);
    WFI_ENTITY *h = first_of(1, WFI_TYPE_PART_HEADER);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(count_of_desc(h, 74), 1);
    WFI_INT_ATTRIBUTE *status = nullptr;
    ASSERT_EQ(wfi_element<230>(h, 1, &status), 0);
    EXPECT_STREQ("view_display_status", status->title);
    char version[33] = "";
    int64_t created = 0, modified = 0;
    ASSERT_EQ(QF_PART_ask_version(QF_ASSEM_ask_work_part(), version, &created, &modified), 0);
    WFI_VERSION_TEXT *v = nullptr;
    ASSERT_EQ(wfi_element<240>(h, 1, &v), 0);
    // The record leaves out the version's first character and keeps at most the next seven:
    // ABCDEFGHIJ would give BCDEFGH.
    EXPECT_EQ(std::string(version + 1, strnlen(version + 1, 7)), v->text);
    WFI_LAYER_MASK *mask = nullptr;
    ASSERT_EQ(wfi_element<22>(h, 1, &mask), 0);
    for (int layer = 1; layer <= 256; ++layer) {
        int s = 0;
        ASSERT_EQ(QF_LAYER_ask_status(layer, &s), 0);
        // Each word covers 16 layers from its lowest bit up, so layer 17 is bit 0 of word 1.
        bool set = (mask->words[(layer - 1) / 16] >> ((layer - 1) % 16)) & 1;
        EXPECT_EQ(s <= 3, set) << layer;
    }
    // Layer 7 is bit 6 and layer 8 is bit 7; fixed expectations keep the loop above from passing
    // on statuses that were never changed.
    EXPECT_FALSE((mask->words[0] >> 6) & 1);
    EXPECT_TRUE((mask->words[0] >> 7) & 1);
}

TEST_F(PartStart, AComponentPartGetsNoVersionText)
{
    int part = -1;
    ASSERT_EQ(wfi102("component.prt", &part), 0);
    // The kind must be set before zqimprtinit, since the header's content depends on it.
    ASSERT_EQ(wfi162(part, ZQI_KIND_COMPONENT), 0);
    ASSERT_EQ(zqimprtinit(work_name().c_str(), part), 0);
    WFI_ENTITY *h = first_of(part, WFI_TYPE_PART_HEADER);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(count_of_desc(h, 240), 0);
    // The visible layers are still recorded for a component.
    EXPECT_EQ(count_of_desc(h, 22), 1);
}

TEST_F(PartStart, AVersionThatCannotBeReadIsUnknown)
{
    WFI_VERSION_TEXT v;
    EXPECT_EQ(read_zq_version("no_such_part.prt", &v), 2);
    // Although the call returns 2, the element is filled in and can be used.
    EXPECT_STREQ("UNKNOWN", v.text);
    EXPECT_EQ(v.zero, 0);
}
