// A B-surface with a corner along a knot line, for the tests of the surface searches.
#pragma once

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>

namespace kvtest {

// Two patches of side size along u meeting at u = 1 in a fold of 30 degrees: C0 along that knot.
inline Handle(Geom_BSplineSurface) creased(double size)
{
    TColgp_Array2OfPnt poles(1, 5, 1, 3);
    const double bend = std::tan(M_PI / 6);
    for (int i = 1; i <= 5; i++)
        for (int j = 1; j <= 3; j++) {
            const double x = (i - 1) / 2.0, y = (j - 1) / 2.0;
            const double z = (x > 1 ? (x - 1) * bend : 0) + (i == 2 && j == 2 ? 0.05 : 0);
            poles(i, j) = gp_Pnt(gp_XYZ(x, y, z) * size);
        }
    TColStd_Array1OfReal uk(1, 3), vk(1, 2);
    uk(1) = 0, uk(2) = 1, uk(3) = 2, vk(1) = 0, vk(2) = 1;
    TColStd_Array1OfInteger um(1, 3), vm(1, 2);
    um(1) = 3, um(2) = 2, um(3) = 3, vm(1) = 3, vm(2) = 3;
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, 2, 2);
}

} // namespace kvtest
