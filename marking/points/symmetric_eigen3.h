#pragma once
// Eigen decomposition of a symmetric 3x3 matrix.

// Computes the eigenvalues of the symmetric matrix `a` (only its values are read; it is left
// unchanged) in ascending order into `values`, and the matching unit eigenvectors as the columns
// of `vectors` (vectors[row][k] belongs to values[k]).
void SymmetricEigen3(const double a[3][3], double values[3], double vectors[3][3]);
