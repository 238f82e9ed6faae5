// Ground strains of a calculated grid by finite differences of its nodes' displacements, linear
// and with the terms of the vertical movement.
#pragma once

#include "platform/error.h"

#include <optional>
#include <vector>

namespace kelb {

/// A position or displacement of a grid node, in double precision (X east, Y north, Z up, in the
/// scenario's length unit).
struct GridVector3D {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

/// Strains and slopes at one node (dimensionless, unscaled; the runs store them times 1000).
/// Linear: Exx = dUx/dx, Eyy = dUy/dy, GammaXY = dUx/dy + dUy/dx; SlopeX = dW/dx, SlopeY = dW/dy;
/// with vertical: Exx + SlopeX^2/2, Eyy + SlopeY^2/2, GammaXY + SlopeX SlopeY.
struct TStrainTensor2D {
    double Exx_Linear = 0.0;
    double Eyy_Linear = 0.0;
    double GammaXY_Linear = 0.0;
    double SlopeX = 0.0;
    double SlopeY = 0.0;
    double Exx_WithVertical = 0.0;
    double Eyy_WithVertical = 0.0;
    double GammaXY_WithVertical = 0.0;
};

/// One grid node. Position is held relative to the grid's origin (the first position set), so
/// UTM-sized coordinates keep their full precision in the differences. Displacement: X and Y the
/// horizontal displacements, Z the vertical one. Strain is empty for a null node and for a node
/// without a usable neighbour along X or Y; it is set by CalculateStrains.
struct TGridNode {
    GridVector3D Position;
    int GPD_ID = 0;
    bool isNull = false;
    GridVector3D Displacement;
    std::optional<TStrainTensor2D> Strain;
    double ScalarValue = 0.0;
};

/// The solver's failures; message() is the text the run shows.
class EGridStrainException : public plat::Error {
public:
    using plat::Error::Error;
};

/// Finite-difference strain solver over a grid of NX columns (I = 1 ... NX, along X) and NY rows
/// (J = 1 ... NY, along Y). Derivatives are central between the two neighbours, one-sided at the
/// borders and next to a null node (a null node never takes part in a difference); a node with no
/// non-null neighbour along an axis has no strain. A node that is never set counts as null.
/// Not thread safe (one run owns one solver).
class T2DGridStrainSolver {
public:
    /// Throws EGridStrainException when ANX < 2 or ANY < 2.
    T2DGridStrainSolver(int ANX, int ANY);

    /// Stores a node; APos is the node's absolute position (its Z is kept but not used), ADisp is
    /// stored only when isNull is false. Throws EGridStrainException for indices outside the grid
    /// and for a position or displacement that is not a finite number.
    void SetNode(int AX, int AY, const GridVector3D& APos, const GridVector3D& ADisp, int GPD_ID,
                 bool isNull);

    /// A copy of the node (position relative to the origin). Throws EGridStrainException outside the grid.
    TGridNode GetNode(int AX, int AY) const;

    /// The absolute position of the grid origin that node positions are relative to.
    GridVector3D origin() const { return mOrigin; }

    /// Fills Strain of every node. Throws EGridStrainException when two nodes of a difference have
    /// the same X (or Y) position: "Ground Strain Calculation: Zero grid spacing along X-axis at
    /// (I, J)." with the indices of the node being differentiated.
    void CalculateStrains();

    int NX() const { return FNX; }
    int NY() const { return FNY; }

private:
    std::vector<TGridNode> FGrid; // row-major over (I, J), both from 1
    int FNX = 0;
    int FNY = 0;
    GridVector3D mOrigin;
    bool mHasOrigin = false;

    TGridNode& node(int I, int J) { return FGrid[static_cast<std::size_t>(J - 1) * FNX + (I - 1)]; }
    const TGridNode& node(int I, int J) const {
        return FGrid[static_cast<std::size_t>(J - 1) * FNX + (I - 1)];
    }
    /// The derivative along X (Y) of displacement component C (0 X, 1 Y, 2 Z) at (I, J), or none
    /// when no non-null neighbour exists along that axis.
    std::optional<double> GetDerivativeX(int I, int J, int C) const;
    std::optional<double> GetDerivativeY(int I, int J, int C) const;
    /// The difference both of them take, along X or along Y.
    std::optional<double> derivative(int I, int J, int C, bool alongX) const;
};

} // namespace kelb
