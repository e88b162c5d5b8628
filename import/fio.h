#pragma once
// Single binary fields (8, 16, 32-bit integers and 32-bit floats) read and written in a byte order
// the caller names per field (non-zero: big-endian), whatever the host's. Absolute forms seek to
// `offset` from the start first. Nothing is printed and nothing ends the process: integer readers
// return -1 and float readers the all-ones NaN on failure; writers return 0, or -1 on failure.
#include <cstdio>

// -1 until the host byte order is known, then 0 (little-endian) or 1 (big-endian).
extern int fio_big_endian;

void fio_init();
int fio_swab_16(int v);
int fio_swab_32(int v);

int fio_read_32(FILE* fp, int big_endian);
int fio_abs_read_32(FILE* fp, long offset, int big_endian);
int fio_read_16(FILE* fp, int big_endian);
int fio_abs_read_16(FILE* fp, long offset, int big_endian);
int fio_read_8(FILE* fp);
int fio_abs_read_8(FILE* fp, long offset);
float fio_read_float32(FILE* fp, int big_endian);
float fio_abs_read_float32(FILE* fp, long offset, int big_endian);

int fio_write_32(FILE* fp, int big_endian, int value);
int fio_abs_write_32(FILE* fp, long offset, int big_endian, int value);
int fio_write_16(FILE* fp, int big_endian, int value);
int fio_abs_write_16(FILE* fp, long offset, int big_endian, int value);
int fio_write_8(FILE* fp, int value);
int fio_abs_write_8(FILE* fp, long offset, int value);
int fio_write_float32(FILE* fp, int big_endian, float value);
int fio_abs_write_float32(FILE* fp, long offset, int big_endian, float value);
int fio_write_zeroes(FILE* fp, int n);
int fio_abs_write_zeroes(FILE* fp, long offset, int n);
