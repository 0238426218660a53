// The kept projections of a sheet's loop curves onto the surface being trimmed.
#pragma once

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include <vector>

namespace kv {

// A piece of a loop curve to be put on the surface: the curve over [t0, t1].
struct SheetPiece {
    Handle(Geom_Curve) curve;
    double t0 = 0, t1 = 0;
};

// Makes the projections of the pieces not kept yet, on the pool's threads, and keeps them, so
// that sheet_piece_2d gives them without projecting.
void keep_sheet_pieces_2d(const std::vector<SheetPiece> &pieces, const Handle(Geom_Surface) & s);

} // namespace kv
