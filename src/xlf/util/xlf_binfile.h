// Readers of binary files of other systems: opening, positioning and reading with status
// codes, 512-byte blocks, a stack of up to five open files with a current one, byte order,
// IBM hexadecimal floating point and EBCDIC text, and the two process-wide format words.
#pragma once

#include <stdint.h>
#include <stdio.h>

enum { XLF_BLOCK_SIZE = 512, XLF_FILE_STACK = 5 };

extern "C" {

// ---- Files ----------------------------------------------------------------------------------
int inm200(FILE **file, const char *path, const char *mode); // 0; 1 no path; -6 (message 35002)
int imu_open_file(const char *path, const char *mode, FILE **file); // 0 or -6
int inm210(FILE *file);                                             // 0 or -7
int imu_close_file(FILE *file);                                     // 0 or -7
int inm201(FILE *file, void *buffer, int length); // 0; -4 read error; -5 end of file
int inm204(FILE *file, long offset);              // relative seek: 0 or -3
int inm205(FILE *file, long offset);              // absolute seek: 0 or -3
long inm209(FILE *file);                          // the position, or -1
// Seeks to offset (-2 when that fails) and reads byte_count / item_size whole items: 0, the
// number of items read when the file ended early, -4 on a read error.
int imu_read_from_file(long offset, int item_size, int byte_count, FILE *file, void *buffer);
// The same over whole blocks: first block (low 24 bits), block count (low 23 bits).
int imu_read_blocks_from_file(int first_block, int item_size, int block_count, FILE *file,
                              void *buffer);
int imu_write_to_file(int ignored, int item_size, int byte_count, FILE *file, const void *data);
// Reads count items of item_size (1, 2, 4, 8) and reverses the bytes of each: the bytes
// handled (count for size 1), or -1.
int inm202(void *buffer, int item_size, int count, FILE *file);

// ---- File stack -----------------------------------------------------------------------------
int cvu_fo_init(int swap);
int cvu_fo_reset(void);
int cvu_fo_open(const char *path, const char *mode);
int cvu_fo_close(void);
int cvu_fo_read(long offset, int byte_count, void *buffer);
int cvu_fo_read_blocks(int first_block, int block_count, void *buffer);
int cvu_fo_get_cur(int *index);
int cvu_fo_set_cur(int index);

// ---- Values ---------------------------------------------------------------------------------
int byte_swap(void); // 1: the host is little-endian
void CatiaSetFormat(int format);
int CatiaReadFormat(void);
void CatiaSetV4(int v4);
int CatiaReadV4(void);
int inm229(const unsigned char bytes[2]); // 16-bit value in host order
int inm223(const unsigned char bytes[2]); // 16-bit value from big-endian order
int32_t inm224(const unsigned char bytes[4]);
float inm227(const unsigned char bytes[4]);
float inm231(const unsigned char bytes[4]);
float inm233(const unsigned char bytes[4]);
double inm228(const unsigned char bytes[8]);
double inm232(const unsigned char bytes[8]);
double inm234(const unsigned char bytes[8]);
char inm220(unsigned char byte);
int inm222(const unsigned char *bytes, int length, char *text); // 32
int inm226(const unsigned char *bytes, int length, char *text); // 32
void imu_swap_bytes(void *buffer, int length);
char imu_printable_char(unsigned char byte);

} // extern "C"
