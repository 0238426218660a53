// View maps: entities grouped by the views they are visible in and, from mode 2 on, by their
// display quality per view.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "xlf_viewmap.h"
#include "zq_test_support.h"

namespace {

// What the callbacks answer for one entity.
struct Visibility {
    // Ids of the views the entity is erased in, handed out one per index under question 0.
    std::vector<int> erased;
    // View ids with the display record used there, handed out under question 1. The records are
    // only borrowed; the fixture's list keeps them for release.
    std::vector<std::pair<int, XlfVvDisplayQuality *>> own;
    int single = 0; // 0: not a single-view entity
};

const int view_ids[] = {11, 12, 13, 14};

int four_views(const int **ids)
{
    *ids = view_ids;
    return 4;
}

int no_views(const int **) { return 0; }

// Answers by question and index: 1 with a view id while there is an entry, 0 past the end. The
// record is cleared first, so only question 1 hands one out. The entity must point to a
// Visibility, as process() passes it.
int answer(void *entity, int question, int index, int *view_id, XlfVvDisplayQuality **record)
{
    const Visibility &v = *static_cast<Visibility *>(entity);
    *record = nullptr;
    if (question == 0 && index < (int)v.erased.size()) {
        *view_id = v.erased[index];
        return 1;
    }
    if (question == 1 && index < (int)v.own.size()) {
        *view_id = v.own[index].first;
        *record = v.own[index].second;
        return 1;
    }
    if (question == 2 && index == 0 && v.single) {
        *view_id = v.single;
        return 1;
    }
    return 0;
}

struct Map {
    std::vector<int> entities, views;
    std::vector<XlfVvDisplayQuality *> chains;
};

// Copies the map into vectors, so that a test can compare it without holding the library's
// pointers. There is one chain per view, at the same index.
Map map_at(int i)
{
    int n_entities = 0, n_views = 0;
    const int *entities = nullptr, *views = nullptr;
    XlfVvDisplayQuality *const *chains = nullptr;
    Map m;
    EXPECT_EQ(XlfVvGetViewMap(i, &n_entities, &entities, &n_views, &views, &chains), 1);
    m.entities.assign(entities, entities + n_entities);
    m.views.assign(views, views + n_views);
    m.chains.assign(chains, chains + n_views);
    return m;
}

class ViewMaps : public zqtest::SessionTest {
protected:
    void TearDown() override
    {
        XlfVvNewPart(0);
        for (XlfVvDisplayQuality *r : made) XlfVvFreeDisplayQualityRecs(r);
        zqtest::SessionTest::TearDown();
    }
    // The record goes into the list that TearDown releases, so tests must not free it themselves.
    XlfVvDisplayQuality *quality(int value, double real = 0)
    {
        XlfVvDisplayQuality *r = XlfVvCreateDisplayQualityRec();
        r->values[0] = value;
        r->reals[0] = real;
        made.push_back(r);
        return r;
    }
    int process(Visibility &v, int number)
    {
        return XlfVvProcessEntity(&v, number, four_views, answer, nullptr);
    }
    std::vector<XlfVvDisplayQuality *> made;
};

TEST_F(ViewMaps, EntitiesErasedInTheSameViewsShareAMap)
{
    XlfVvNewPart(1);
    // a and b name the same two views in different order and must still land in one map; c needs a
    // second.
    Visibility everywhere, a{{12, 14}, {}, 0}, b{{14, 12}, {}, 0}, c{{13}, {}, 0};
    EXPECT_EQ(process(everywhere, 1), 1);
    EXPECT_EQ(XlfVvGetViewMapCount(), 0); // visible everywhere alike: no map
    EXPECT_EQ(process(a, 2), 1);
    EXPECT_EQ(process(b, 3), 1);
    EXPECT_EQ(process(c, 4), 1);
    ASSERT_EQ(XlfVvGetViewMapCount(), 2);
    Map first = map_at(0);
    EXPECT_EQ(first.entities, (std::vector<int>{2, 3}));
    // A map lists the views that remain: 11 to 14 without 12 and 14.
    EXPECT_EQ(first.views, (std::vector<int>{11, 13}));
    EXPECT_EQ(first.chains, (std::vector<XlfVvDisplayQuality *>{nullptr, nullptr}));
    EXPECT_EQ(map_at(1).views, (std::vector<int>{11, 12, 14}));
    int n = 0, k = 0;
    const int *e = nullptr, *ids = nullptr;
    XlfVvDisplayQuality *const *chains = nullptr;
    EXPECT_EQ(XlfVvGetViewMap(2, &n, &e, &k, &ids, &chains), 0);
    // Without views the entity is accepted but adds no map.
    EXPECT_EQ(XlfVvProcessEntity(&a, 5, no_views, answer, nullptr), 1);
    EXPECT_EQ(XlfVvGetViewMapCount(), 2);
}

TEST_F(ViewMaps, DisplayQualitiesSplitMapsFromModeTwoOn)
{
    struct Case {
        int mode;
        int maps;
    };
    // The first two records differ only in a real number, 0 against 0.5. Mode 2 puts them in one
    // map and the third in another; with 4 added the real counts too, which makes three.
    for (const Case &c : {Case{1, 0}, Case{2, 2}, Case{2 | 4, 3}}) {
        // Starts the maps afresh, so each count belongs to one mode.
        XlfVvNewPart(c.mode);
        Visibility thick{{}, {{12, quality(3)}}, 0}, thick2{{}, {{12, quality(3, 0.5)}}, 0},
            thin{{}, {{12, quality(1)}}, 0};
        ASSERT_EQ(process(thick, 1), 1);
        ASSERT_EQ(process(thick2, 2), 1);
        ASSERT_EQ(process(thin, 3), 1);
        // In mode 1 display records mark nothing: every entity is visible everywhere alike.
        EXPECT_EQ(XlfVvGetViewMapCount(), c.maps) << c.mode;
    }
    // The maps of the last mode are still there, and the first belongs to the first entity. Its
    // chain 1 is for view 12, the view with its own record.
    Map m = map_at(0);
    ASSERT_EQ(m.views.size(), 4u);
    ASSERT_NE(m.chains[1], nullptr);
    EXPECT_EQ(m.chains[1]->values[0], 3);
    // Each pass appends three records, so the third from the end is the first entity's in the last
    // pass.
    EXPECT_NE(m.chains[1], made[made.size() - 3]); // a copy of the caller's record
    EXPECT_EQ(m.chains[0]->values[0], 0);          // the default record
}

TEST_F(ViewMaps, ASingleViewEntityIsVisibleInItsViewOnly)
{
    XlfVvNewPart(2);
    Visibility single{{}, {}, 13};
    ASSERT_EQ(process(single, 7), 1);
    ASSERT_EQ(XlfVvGetViewMapCount(), 1);
    Map m = map_at(0);
    EXPECT_EQ(m.views, (std::vector<int>{13}));
    EXPECT_EQ(m.entities, (std::vector<int>{7}));
}

TEST_F(ViewMaps, CopiedChainsAreDeep)
{
    // b stays out of the fixture's list: TearDown passes only a, the head of the chain, to the
    // free call.
    XlfVvDisplayQuality *a = quality(1), *b = XlfVvCreateDisplayQualityRec();
    b->values[2] = 9;
    a->next = b;
    XlfVvDisplayQuality *copy = copyDisplayQualityRecs(a);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_NE(copy->next, b);
    EXPECT_EQ(copy->next->values[2], 9);
    EXPECT_EQ(copy->next->next, nullptr);
    // The copy is not in the fixture's list either, so the test releases it here.
    XlfVvFreeDisplayQualityRecs(copy);
}

} // namespace
