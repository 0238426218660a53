// Matrix views: items addressed through column and row entries, removal without moving data.
#include "math_test_util.h"
#include "xlf_math.h"

namespace {

// 3 columns of 4 rows of items of 2 doubles: item (i, j) starts at (4 i + j) 2.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each double holds its own index, so a value read through the view tells where its entry
        // points: item (1, 2) reads (4*1 + 2)*2 = 12.
        for (int k = 0; k < 24; k++) data[k] = k;
        // A fatal failure here keeps the test body from running with a null view.
        ASSERT_EQ(initMatrix(data, 3, 4, 2, &view), 4);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { desMatrix(view); }
    // Gives the first double of an item, or -1 for no item, a value that the data 0 to 23 cannot
    // contain.
    double item(int i, int j)
    {
        double *p = getMatrix(view, i, j);
        return p ? *p : -1;
    }
    double data[24];
    XlfMatrixView *view = nullptr;
};

TEST_F(ViewTest, AddressesItems)
{
    EXPECT_EQ(view->ncols, 3);
    EXPECT_EQ(view->nrows, 4);
    EXPECT_EQ(getMatrix(view, 0, 0), data);
    EXPECT_EQ(getMatrix(view, 1, 2), data + 12);
    EXPECT_EQ(getMatrix(view, 2, 3), data + 22);
    EXPECT_EQ(getMatrix(view, 3, 0), nullptr);
    EXPECT_EQ(getMatrix(view, 0, 4), nullptr);
    EXPECT_EQ(getMatrix(view, -1, 0), nullptr);
}

TEST_F(ViewTest, RemovingMovesLaterEntriesUpAndLeavesData)
{
    // A removal returns the number of columns or rows left, so 0 is a valid result and a bad index
    // has to give -1.
    EXPECT_EQ(RemoveCol(view, 0), 2);
    EXPECT_EQ(item(0, 2), 12); // was column 1
    EXPECT_EQ(item(1, 0), 16); // was column 2
    EXPECT_EQ(getMatrix(view, 2, 0), nullptr);

    EXPECT_EQ(RemoveRow(view, 1), 3);
    EXPECT_EQ(item(0, 1), 12); // was row 2
    EXPECT_EQ(item(1, 2), 22); // was row 3
    EXPECT_EQ(getMatrix(view, 0, 3), nullptr);

    EXPECT_EQ(RemoveCol(view, 1), 1); // the last column
    // The remaining column is the original column 1, whose row 0 starts at (4*1 + 0)*2 = 8.
    EXPECT_EQ(item(0, 0), 8);
    EXPECT_EQ(RemoveCol(view, 0), 0);
    EXPECT_EQ(getMatrix(view, 0, 0), nullptr);

    for (int k = 0; k < 24; k++) EXPECT_EQ(data[k], k);
}

TEST_F(ViewTest, OutOfRangeIndicesChangeNothing)
{
    EXPECT_EQ(RemoveCol(view, 3), -1);
    EXPECT_EQ(RemoveCol(view, -1), -1);
    EXPECT_EQ(RemoveRow(view, 4), -1);
    EXPECT_EQ(copyCol(view, 0, 3), -1);
    EXPECT_EQ(copyRow(view, 7, 0), -1);
    EXPECT_EQ(view->ncols, 3);
    EXPECT_EQ(view->nrows, 4);
    EXPECT_EQ(item(2, 3), 22);
}

TEST_F(ViewTest, CopyRepointsAnEntry)
{
    // The source index comes first: column entry 0 now points where entry 2 does, and no doubles
    // are copied.
    EXPECT_EQ(copyCol(view, 2, 0), 0);
    EXPECT_EQ(getMatrix(view, 0, 1), getMatrix(view, 2, 1));
    EXPECT_EQ(item(1, 1), 10); // the others stay
    EXPECT_EQ(copyRow(view, 3, 1), 0);
    // Row entry 1 now stands for row 3, so column 1 reads (4 + 3)*2 = 14 and column 0, repointed
    // to column 2, reads 22.
    EXPECT_EQ(item(1, 1), 14);
    EXPECT_EQ(item(0, 1), 22);
}

TEST(View, BadSizesGiveNoView)
{
    double d[4] = {0};
    // A non-null start value proves that the failing call itself stores the null.
    XlfMatrixView *v = reinterpret_cast<XlfMatrixView *>(1);
    EXPECT_EQ(initMatrix(d, -1, 2, 1, &v), -1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(initMatrix(d, 2, 2, -1, &v), -1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(initMatrix(d, 0, 0, 1, &v), 0); // an empty view is still a view
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(getMatrix(v, 0, 0), nullptr);
    desMatrix(v);
    desMatrix(nullptr);
}

} // namespace
