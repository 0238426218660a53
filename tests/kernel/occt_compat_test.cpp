// The compatible node-array header must agree with the compiled modelling libraries: a face
// meshed by the libraries is read back through the inline accessors that the header defines.
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cstddef>

// Tests a node array in three ways: the offsets of its fields, the contents of arrays filled by
// the mesher, and arrays built by hand. The offsets come first, since a field out of place would
// make the later reads meaningless. The box and cylinder tests then compare nodes with known
// geometry, so a wrong stride or element type shows up as a point off its face.
TEST(OcctCompat, LayoutMatchesLibraries)
{
    // Data pointer, stride, size, deletable flag, in that order.
    struct Probe : NCollection_AliasedArray<> {
        using NCollection_AliasedArray::NCollection_AliasedArray;
        // Probe adds no data members, so offsets taken in it are those of its base.
        static size_t data() { return offsetof(Probe, myData); }
        static size_t stride() { return offsetof(Probe, myStride); }
        static size_t size() { return offsetof(Probe, mySize); }
        static size_t flag() { return offsetof(Probe, myDeletable); }
    };
    EXPECT_EQ(Probe::data(), 0u);
    // Assumes 64-bit pointers: 8 bytes of pointer, then two 4-byte integers at 8 and 12, which
    // puts the flag at 16.
    EXPECT_EQ(Probe::stride(), 8u);
    EXPECT_EQ(Probe::size(), 12u);
    EXPECT_EQ(Probe::flag(), 16u);
}

TEST(OcctCompat, MeshedBoxFaceNodesLieOnTheFace)
{
    // Three different sides let the bounds below catch swapped coordinates: a z of 4 read as x
    // exceeds 2.
    TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
    BRepMesh_IncrementalMesh mesh(box, 0.1);
    ASSERT_TRUE(mesh.IsDone());
    int faces = 0;
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face &f = TopoDS::Face(ex.Current());
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
        ASSERT_FALSE(tri.IsNull());
        ASSERT_GE(tri->NbNodes(), 4);
        ASSERT_TRUE(tri->HasUVNodes());
        // Every node is inside the box, and the nodes of one face share one coordinate.
        double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9, minz = 1e9, maxz = -1e9;
        // Nodes of a triangulation count from 1, while the bare arrays in the last test count from
        // 0.
        for (int i = 1; i <= tri->NbNodes(); i++) {
            gp_Pnt p = tri->Node(i).Transformed(loc);
            minx = std::min(minx, p.X());
            maxx = std::max(maxx, p.X());
            miny = std::min(miny, p.Y());
            maxy = std::max(maxy, p.Y());
            minz = std::min(minz, p.Z());
            maxz = std::max(maxz, p.Z());
            EXPECT_GE(p.X(), -1e-9);
            EXPECT_LE(p.X(), 2 + 1e-9);
            EXPECT_GE(p.Y(), -1e-9);
            EXPECT_LE(p.Y(), 3 + 1e-9);
            EXPECT_GE(p.Z(), -1e-9);
            EXPECT_LE(p.Z(), 4 + 1e-9);
        }
        // On the face x = 2 the spans are 0, 3 and 4, so the sum is 1; nodes all read as one point
        // would give 3.
        int flat = (maxx - minx < 1e-12) + (maxy - miny < 1e-12) + (maxz - minz < 1e-12);
        EXPECT_EQ(flat, 1);
        faces++;
    }
    // Without this count, a loop that met no faces would pass.
    EXPECT_EQ(faces, 6);
}

TEST(OcctCompat, CylinderNodesAndUvNodesAgree)
{
    const double r = 1.5, h = 2.0;
    TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(r, h).Shape();
    BRepMesh_IncrementalMesh mesh(cyl, 0.01);
    for (TopExp_Explorer ex(cyl, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face &f = TopoDS::Face(ex.Current());
        Handle(Geom_Surface) s = BRep_Tool::Surface(f);
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
        ASSERT_FALSE(tri.IsNull());
        for (int i = 1; i <= tri->NbNodes(); i++) {
            gp_Pnt2d uv = tri->UVNode(i);
            gp_Pnt p = tri->Node(i);
            // The 0.01 deflection bounds the gap between facets and surface; the nodes themselves
            // lie on the surface, hence the much tighter limit.
            EXPECT_LT(s->Value(uv.X(), uv.Y()).Distance(p), 1e-9);
        }
    }
}

TEST(OcctCompat, CopyResizeAndWrap)
{
    // Entry 1 is never set, so only 0 and 2 may be checked.
    Poly_ArrayOfNodes a(3);
    a.SetValue(0, gp_Pnt(1, 2, 3));
    a.SetValue(2, gp_Pnt(7, 8, 9));
    Poly_ArrayOfNodes b(a);
    EXPECT_TRUE(b.IsDoublePrecision());
    EXPECT_EQ(b.Length(), 3);
    EXPECT_DOUBLE_EQ(b.Value(2).Z(), 9.0);
    // True keeps the old entries; 3 and 4 are new and unset.
    b.Resize(5, true);
    EXPECT_EQ(b.Size(), 5);
    EXPECT_DOUBLE_EQ(b.Value(0).Y(), 2.0);
    gp_Pnt raw[2] = {gp_Pnt(4, 5, 6), gp_Pnt(1, 1, 1)};
    // Wraps raw without owning it, so raw must outlive w.
    Poly_ArrayOfNodes w(raw[0], 2);
    EXPECT_FALSE(w.IsDeletable());
    EXPECT_DOUBLE_EQ(w.Value(0).X(), 4.0);
    Poly_ArrayOfNodes m(std::move(b));
    EXPECT_EQ(m.Length(), 5);
    // Ownership of the buffer moves along with the data.
    EXPECT_TRUE(m.IsDeletable());
}
