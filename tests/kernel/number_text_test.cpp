// The quick number locale against the C locale: the same characters for every value, flag,
// precision and width, alone and in a row of writes; and a shape written through a stream whose
// buffer keeps the quick locale, against the same shape written the ordinary way.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Compound.hxx>
#include <gtest/gtest.h>

#include "kv_number_text.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Flags = std::ios_base::fmtflags;

// What one write sequence gives through a stream in the given locale.
template <typename F> std::string written(const std::locale &loc, F write)
{
    std::ostringstream os;
    os.imbue(loc);
    write(os);
    return os.str();
}

template <typename F> void expect_same(F write, const std::string &what)
{
    const std::string want = written(std::locale::classic(), write);
    const std::string got = written(kv::quick_number_locale(), write);
    ASSERT_EQ(got, want) << what;
}

double from_bits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Values where formatting goes wrong first: zeros, the ends of the range, denormals, values at
// and beside powers of ten and at the rounding boundaries of the precisions used, integers,
// infinities and NaN.
std::vector<double> hard_values()
{
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             0.5,
                             2.5,
                             1.5e-7,
                             1e-7,
                             6.2831853071795862,
                             3.6739403974420594e-16,
                             -3.6739403974420594e-16,
                             123456789012345678.0,
                             9007199254740993.0,
                             1e15,
                             1e16,
                             1e17,
                             1e21,
                             1e22,
                             1e23,
                             1e-300,
                             1e300,
                             -1e300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             DBL_TRUE_MIN,
                             -DBL_TRUE_MIN,
                             DBL_MIN / 3,
                             DBL_EPSILON,
                             0.9999999999999999,
                             9.9999999999999995,
                             0.99999999999999994,
                             999999.5,
                             9999995.0,
                             0.00001,
                             0.0001,
                             123.456,
                             1e-5 * (1 - DBL_EPSILON),
                             5e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    // Ties at the last digit kept, which go to the even digit: k + 1/2 at k's digits, k + 1/4
    // and k + 3/4 at one more; and the carries of 9.5, 99.5, ... into a new first digit.
    for (uint64_t k : {1ull, 2ull, 7ull, 12ull, 45ull, 998ull, 123456ull, 9999999ull,
                       1234567890123ull, 999999999999999ull}) {
        v.push_back(double(k) + 0.5);
        v.push_back(double(k) + 0.25);
        v.push_back(-(double(k) + 0.75));
        v.push_back((double(k) + 0.5) / 1024);
    }
    for (double nine = 9.5; nine < 1e16; nine = nine * 10 + 4.5) v.push_back(nine);
    for (int e = -30; e <= 30; e++) {
        const double p = std::pow(10.0, e);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, 2 * p));
        v.push_back(-p * 9.5);
    }
    return v;
}

const std::vector<int> PRECISIONS = {-1, 0, 1, 2, 6, 14, 15, 16, 17, 18, 25, 40};

TEST(QuickNumbers, DoublesAsTheCLocaleWritesThem)
{
    const Flags fields[] = {Flags(), std::ios_base::fixed, std::ios_base::scientific,
                            std::ios_base::fixed | std::ios_base::scientific};
    const Flags extras[] = {
        Flags(), std::ios_base::showpos, std::ios_base::showpoint, std::ios_base::uppercase,
        std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase};
    for (double v : hard_values())
        for (Flags field : fields)
            for (Flags extra : extras)
                for (int p : PRECISIONS)
                    expect_same(
                        [&](std::ostream &os) {
                            os.flags(field | extra);
                            os.precision(p);
                            os << v;
                        },
                        "value " + std::to_string(v) + " flags " +
                            std::to_string(int(field | extra)) + " precision " + std::to_string(p));
}

// Random bit patterns cover every exponent and the rounding of all digits; the seed is fixed,
// so a failure repeats.
TEST(QuickNumbers, RandomDoublesAtTheWritersPrecisions)
{
    std::mt19937_64 bits(20261228);
    for (int i = 0; i < 20000; i++) {
        const double v = from_bits(bits());
        // Values of a model's size, whose fixed form is short enough for the short road.
        const double near = std::ldexp(std::fmod(v, 1.0), int(bits() % 80) - 40);
        for (double x : {v, near}) {
            for (int p : {6, 15, 17})
                for (Flags field : {Flags(), std::ios_base::fixed, std::ios_base::scientific})
                    expect_same(
                        [&](std::ostream &os) {
                            os.flags(field);
                            os.precision(p);
                            os << x;
                        },
                        "bits " + std::to_string(i) + " precision " + std::to_string(p));
            // Every precision of the general form in turn.
            expect_same(
                [&](std::ostream &os) {
                    os.precision(1 + i % 17);
                    os << x;
                },
                "bits " + std::to_string(i) + " precision " + std::to_string(1 + i % 17));
        }
    }
}

TEST(QuickNumbers, IntegersAsTheCLocaleWritesThem)
{
    const long long values[] = {0,
                                1,
                                -1,
                                7,
                                10,
                                -10,
                                99,
                                100,
                                12345,
                                -12345,
                                INT32_MAX,
                                INT32_MIN,
                                std::numeric_limits<long long>::max(),
                                std::numeric_limits<long long>::min()};
    const Flags flags[] = {Flags(),
                           std::ios_base::dec,
                           std::ios_base::hex,
                           std::ios_base::oct,
                           std::ios_base::showpos,
                           std::ios_base::hex | std::ios_base::showbase | std::ios_base::uppercase,
                           std::ios_base::showbase};
    for (long long v : values)
        for (Flags f : flags) {
            const std::string what =
                "value " + std::to_string(v) + " flags " + std::to_string(int(f));
            expect_same(
                [&](std::ostream &os) {
                    os.flags(f);
                    os << int(v) << ' ' << long(v) << ' ' << v << ' ' << unsigned(v) << ' '
                       << (unsigned long)v << ' ' << (unsigned long long)v << ' ' << short(v) << ' '
                       << (unsigned short)v;
                },
                what);
        }
}

// The width holds for one number only; a number narrower than it is padded where the adjustment
// says, a wider one is written whole; the fill and the adjustment stay.
TEST(QuickNumbers, WidthFillAndAdjustmentInARowOfWrites)
{
    const Flags adjust[] = {Flags(), std::ios_base::left, std::ios_base::right,
                            std::ios_base::internal};
    for (Flags a : adjust)
        expect_same(
            [&](std::ostream &os) {
                os.setf(a, std::ios_base::adjustfield);
                os << std::setw(12) << -1.25 << '|' << std::setw(3) << 6.2831853071795862 << '|'
                   << 2.5 << '|' << std::setw(6) << -42 << '|' << std::setw(2) << 12345 << '|' << 7
                   << '|' << std::setfill('*') << std::setw(9) << 1e-300 << '|' << std::setw(5)
                   << std::setprecision(17) << 0.1 << '|' << std::setw(8) << std::hex << 255 << '|'
                   << std::setw(8) << std::fixed << 3.5;
            },
            "adjustment " + std::to_string(int(a)));
}

// A buffer into a string, keeping the quick locale on its stream, that notes whether its stream
// was ever without the quick locale while characters came in.
class QuickString : public kv::QuickNumberBuf {
public:
    std::string text;
    std::ostream *os = nullptr;
    bool quick_throughout = true;

protected:
    int_type overflow(int_type c) override
    {
        note();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        note();
        text.append(s, size_t(n));
        return n;
    }

private:
    void note()
    {
        if (os && !(os->getloc() == kv::quick_number_locale())) quick_throughout = false;
    }
};

TopoDS_Shape varied_shape()
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; i++)
        for (int j = 1; j <= 4; j++)
            poles(i, j) = gp_Pnt(i * 1.1, j / 3.0, std::sin(i * j * 0.7) * 1e-3);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1.0 / 7;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 4;
    Handle(Geom_BSplineSurface) s =
        new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    b.Add(all, BRepBuilderAPI_MakeFace(s, 1e-7).Face());
    b.Add(all,
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.3, -2e-9, 1e5), gp_Dir(1, 1, 1)), 1.0 / 3, 12.75)
              .Shape());
    b.Add(all, BRepPrimAPI_MakeTorus(7.25, 0.001).Shape());
    return all;
}

TEST(QuickNumbers, ShapeTextThroughTheKeepingBufferIsTheOrdinaryText)
{
    const TopoDS_Shape shape = varied_shape();
    std::ostringstream plain;
    BRepTools::Write(shape, plain);

    QuickString buffer;
    std::ostream os(&buffer);
    buffer.os = &os;
    buffer.serve(os);
    // What the stream had before the buffer served it is of no matter: it is replaced.
    BRepTools::Write(shape, os);
    ASSERT_TRUE(os.good());
    EXPECT_GT(plain.str().size(), 2000u);
    EXPECT_EQ(buffer.text, plain.str());
    // The writer set the C locale for its numbers; the buffer had the quick one put back.
    EXPECT_TRUE(buffer.quick_throughout);
    // A locale other than the C locale is left as it is given.
    const std::locale other(std::locale::classic(), new std::numpunct<char>);
    os.imbue(other);
    EXPECT_TRUE(os.getloc() == other);
}

} // namespace
