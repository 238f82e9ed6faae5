// The deformation record of one prediction point and the rectangular-panel kernel, per point and
// in batches that a run can split over all cores.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace kelb {

/// The ten deformation components of one prediction point, unscaled (the runs scale them only
/// when they store them). Lengths are in the scenario's length unit; X east, Y north.
/// SU subsidence (negative downwards, length); TX, TY the slopes dSU/dX and dSU/dY; VX, VY the
/// horizontal displacements (length, -B r times the slope); KX, KY the curvatures (1/length);
/// EX, EY the horizontal normal strains (-B r times the curvature); GXY the horizontal shear strain.
struct TPointDeformation {
    double SU = 0.0;
    double TX = 0.0;
    double TY = 0.0;
    double VX = 0.0;
    double VY = 0.0;
    double KX = 0.0;
    double KY = 0.0;
    double EX = 0.0;
    double EY = 0.0;
    double GXY = 0.0;

    TPointDeformation& operator+=(const TPointDeformation& other) {
        SU += other.SU;
        TX += other.TX;
        TY += other.TY;
        VX += other.VX;
        VY += other.VY;
        KX += other.KX;
        KY += other.KY;
        EX += other.EX;
        EY += other.EY;
        GXY += other.GXY;
        return *this;
    }
};

/// The deformation one rectangular panel causes at one point. dW, dE, dS, dN are the signed
/// distances from the point to the panel's west, east, south and north boundaries (after the
/// edge-effect offsets): boundary minus point coordinate. r is the influence radius (> 0), S the
/// subsidence coefficient (negative for extracted ground, positive for a pillar), B the strain
/// coefficient (> 0); all lengths in one unit. Pure function, thread safe. An r that is not
/// positive gives components that are not finite numbers.
TPointDeformation RectPanelInfluence(double dW, double dE, double dS, double dN, double r, double S,
                                     double B);

/// One rectangular panel as the batch kernel sees it: its boundaries after the edge-effect offsets
/// (west < east along X, south < north along Y), its coefficients S and B as for
/// RectPanelInfluence, and, for the kernel that derives the influence radius from the point's
/// elevation, the seam elevation and tan(beta): r = (Z - seamElevation) / tanB.
struct RectPanelKernel {
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    double S = 0.0;
    double B = 0.0;
    double seamElevation = 0.0;
    double tanB = 1.0;
};

/// Adds the panel's deformation at every point i, with influence radius r[i], to sums[i]; the same
/// values as RectPanelInfluence to about 1e-14 relative (a vectorised exponential), much faster.
/// A point whose r is not positive gets components that are not finite numbers, so a run's
/// finiteness check catches it. All spans must have the same size (else std::invalid_argument).
/// Thread safe for disjoint `sums`.
void addRectPanelInfluence(const RectPanelKernel& panel, std::span<const double> x, std::span<const double> y,
                           std::span<const double> r, std::span<TPointDeformation> sums);

/// Adds the deformation of every panel at every point (X x[i], Y y[i], elevation z[i]) to sums[i],
/// the influence radius taken per panel and point as (z - seamElevation) / tanB. The runs check
/// their panels and elevations first; an r that is not positive gives components that are not
/// finite numbers. All point spans must have the same size (else std::invalid_argument).
/// Thread safe for disjoint `sums`: split the points with parallelForRanges.
void addRectPanelsInfluence(std::span<const RectPanelKernel> panels, std::span<const double> x,
                            std::span<const double> y, std::span<const double> z,
                            std::span<TPointDeformation> sums);

/// Clears the upper halves of the AVX registers of the calling thread. Some libraries loaded with
/// the GUI (the platform plugin's set-up among them) return from AVX code without doing so; while
/// the halves stay dirty every SSE instruction of the maths library waits on them and exp and erf
/// run some thirty times slower, in threads started afterwards too. parallelForRanges calls it
/// before every range; kernels that run elsewhere call it before their loops. Costs one instruction.
/// \note thread safe.
void cleanVectorState();

/// Runs work(begin, end) over consecutive ranges covering [0, count) on `threads` threads
/// (0: one per core), ranges of at least `minimumRange` items, and waits for all of them.
/// The first exception a range throws is rethrown here after every thread has finished.
void parallelForRanges(std::size_t count, std::size_t minimumRange,
                       const std::function<void(std::size_t begin, std::size_t end)>& work,
                       unsigned threads = 0);

} // namespace kelb
