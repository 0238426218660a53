// The modelling library's shape checker run on one face, with its loops' self-crossing test
// left out where kept intersections settle it, and its edges' and loops' tests in the face given
// from before where they read the same as then.
#pragma once

#include "kv_digest.hpp"
#include "kv_wire_cross.hpp"

#include <BRepCheck_IndexedDataMapOfShapeResult.hxx>
#include <BRepCheck_Result.hxx>
#include <TopoDS_Face.hxx>

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

// What the library's analyzer with geometric controls finds in a face and everything it is
// made of, result by result and status by status, made by the library's own per-shape checks
// in the analyzer's order. Tests skipped: a loop's self-crossing test where wire_cannot_cross
// shows it would find nothing (it runs first and, passing, adds nothing), and, with keep, the
// test of an edge or a loop in the face that was made before on what reads the same.
struct AnalysisAhead;
struct FaceAnalysis {
    TopoDS_Face face;
    BRepCheck_IndexedDataMapOfShapeResult results;

    // With keep, the tests of the face's edges and loops in it are kept by what they read and
    // given again where the same edge or loop comes back in a face built anew. With ahead, the
    // loops' orientation test made beforehand for this face is taken in place of making it.
    explicit FaceAnalysis(const TopoDS_Face &f, bool keep = false,
                          const AnalysisAhead *ahead = nullptr);
    // The result of the face or one of its sub-shapes (null for one it does not hold).
    Handle(BRepCheck_Result) Result(const TopoDS_Shape &s) const;
    // Whether the face is valid, as the analyzer says it.
    bool IsValid() const;
};

// A test of an edge or a loop in its face made before the face's analysis, on a result of its
// own: the result's own statuses before and after it and its statuses in the face. Not usable
// where the test was not made (the edge or loop was not fit to be tested off the calling
// thread) or failed. A loop's is made without its crossing test, and taken only where the
// analysis leaves that test out.
struct TestAhead {
    bool usable = false;
    std::vector<int> before, own, in_face;
};

// What the analysis of a face can take from tests made before it, each on a result of its own.
// The loops' orientation test: what it found and the face's own statuses before and after it,
// with the words the test is kept by (worded: the face could be put into words); not usable
// where the test was not made (passed before, or the face was not fit to be tested off the
// calling thread) or failed (oriented: it was asked for). The tests of the face's loops in it,
// one for each loop as the face's loops are walked (none where a loop is in a face given before
// it), and of its edges, one for each edge in the order the face's edges are first met
// (none where they were not asked for). The analysis makes itself every test it cannot take.
struct AnalysisAhead {
    bool worded = false;
    DigestKey words;
    bool oriented = false, usable = false;
    BRepCheck_Status found = BRepCheck_NoError;
    std::vector<int> before, after;
    std::vector<TestAhead> loops, edges;
    // The intersections of the loops' curves their crossing tests may ask for (none where they
    // were not asked for).
    CrossingsAhead crossings;
    // The analysis's results of the face and everything it is made of, made as the analysis makes
    // them, before any test, for the first few faces whose loops are tested (empty elsewhere: the
    // results of many faces held at once would weigh): the first analysis of the face takes them,
    // leaving this empty, and any other makes its own.
    TopoDS_Face made_for;
    mutable BRepCheck_IndexedDataMapOfShapeResult results;
};

// The tests of the faces' loops in them and of their orientation and, for the faces where
// edges is null or says so, the tests of their edges in them, and where edges and crossings
// (null: edges alone) say so, the intersections of their loops' curves, made on the pool's
// threads; one record for each face, in order. A face is tested only where everything the tests
// read may be read from several threads at once (surfaces and curves of kinds without evaluators
// of their own, every edge with its curve on the face), and its loops only where none of them is
// in a face given before it (that face's analysis builds faces of its loops, and may run while
// the helpers test the faces after it).
// How the tests are shared out among the threads: by face, a face's loops' tests and then their
// orientation test as one task, its edges' tests as another and the intersections as a third,
// none waiting for the others; or test by test, the orientation tests after all the others;
// chosen: by face where the faces are at least as many as the threads.
enum class AheadTasks { chosen, by_face, by_test };
std::vector<AnalysisAhead> analyses_ahead(const std::vector<TopoDS_Face> &faces,
                                          const std::vector<bool> *edges = nullptr,
                                          AheadTasks tasks = AheadTasks::chosen,
                                          const std::vector<bool> *crossings = nullptr);

// The same tests, taken face by face. By face, they are begun on the pool's helpers and the
// calling thread goes on: take(i) gives face i's record once every test of it has ended, making
// on the calling thread those no helper has begun and waiting for the others, so that the
// analysis of one face runs while the helpers test the next. The faces are taken in their
// order: a loop that a face before it holds is left to the later face's analysis, which must not
// run while the earlier face's tests do. Test by test, every test is made before the constructor
// returns. A test that threw throws again when its face is taken; the
// end waits for the tests begun. The faces are read until then: nothing may change them.
class AnalysesAhead {
public:
    AnalysesAhead(const std::vector<TopoDS_Face> &faces, const std::vector<bool> *edges = nullptr,
                  AheadTasks tasks = AheadTasks::chosen,
                  const std::vector<bool> *crossings = nullptr);
    ~AnalysesAhead();
    AnalysesAhead(const AnalysesAhead &) = delete;
    AnalysesAhead &operator=(const AnalysesAhead &) = delete;
    size_t size() const;
    const AnalysisAhead &take(size_t i);

private:
    struct Work;
    std::unique_ptr<Work> work_;
    friend std::vector<AnalysisAhead> analyses_ahead(const std::vector<TopoDS_Face> &,
                                                     const std::vector<bool> *, AheadTasks,
                                                     const std::vector<bool> *);
};

// Keeps the tests of edges and loops only of the body given (one body at a time, as the body
// check works); a new body drops those of the last.
void face_tests_for(int32_t body);

} // namespace kv
