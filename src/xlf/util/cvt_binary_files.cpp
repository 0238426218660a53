// Binary file access with status codes, 512-byte blocks, and the stack of open files with a
// current one that the readers of other systems' files share.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "xlf_binfile.h"
#include "xlfui_message.h"

namespace {

// Wraps stdio calls in status codes and keeps a shared stack of open files, so that nested readers
// can work on a current file without passing it around. Opening pushes a file and makes it
// current; closing pops the top one and makes the file below current. A reader can switch to
// another open file by cvu_fo_get_cur followed by cvu_fo_set_cur, which blocks opening and closing
// until the remembered index is set again. Reading through the stack needs cvu_fo_init first,
// while opening does not.
enum { MSG_CANNOT_OPEN = 35002 };

// The open files, the current one and the hold a remembered index gives.
struct FileStack {
    FILE *files[XLF_FILE_STACK] = {};
    int count = 0;
    // -1 means no file is current; otherwise an index below count.
    int current = -1;
    int swap = 0;
    bool initialised = false;
    bool remembered = false;
    // Setting this index again is what ends a hold.
    int remembered_index = -1;
    bool held = false;
} stack;

long file_size(FILE *file)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
    return (long)st.st_size;
}

void reverse(unsigned char *p, int n)
{
    for (int i = 0; i < n / 2; ++i) {
        unsigned char c = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = c;
    }
}

FILE *current_file()
{
    return stack.current >= 0 && stack.current < stack.count ? stack.files[stack.current] : nullptr;
}

} // namespace

extern "C" {

int inm200(FILE **file, const char *path, const char *mode)
{
    *file = nullptr;
    // A missing or empty path gives 1 without a message; a failed open is reported and gives -6.
    if (!path || !*path) return 1;
    *file = fopen(path, mode);
    if (*file) return 0;
    xlfui_processMessage(MSG_CANNOT_OPEN, 1, path);
    return -6;
}

int imu_open_file(const char *path, const char *mode, FILE **file)
{
    *file = path ? fopen(path, mode) : nullptr;
    return *file ? 0 : -6;
}

int inm210(FILE *file) { return file && fclose(file) == 0 ? 0 : -7; }

int imu_close_file(FILE *file) { return inm210(file); }

int inm201(FILE *file, void *buffer, int length)
{
    if (length <= 0) return 0;
    size_t got = fread(buffer, 1, (size_t)length, file);
    if (got == (size_t)length) return 0;
    // -4 stands for a read error, -5 for a file that ended before length bytes.
    return ferror(file) ? -4 : -5;
}

int inm204(FILE *file, long offset) { return fseek(file, offset, SEEK_CUR) == 0 ? 0 : -3; }

int inm205(FILE *file, long offset) { return fseek(file, offset, SEEK_SET) == 0 ? 0 : -3; }

long inm209(FILE *file)
{
    long at = file ? ftell(file) : -1;
    if (at >= 0) return at;
    printf("\nERROR RETURNING THE FILE POSITION WAS %s\n", strerror(errno));
    return -1;
}

int imu_read_from_file(long offset, int item_size, int byte_count, FILE *file, void *buffer)
{
    if (item_size <= 0 || byte_count < 0 || fseek(file, offset, SEEK_SET) != 0) return -2;
    // A remainder is dropped: 10 bytes in items of 4 read 2 items.
    size_t items = (size_t)(byte_count / item_size);
    size_t got = fread(buffer, (size_t)item_size, items, file);
    if (got == items) return 0;
    return ferror(file) ? -4 : (int)got;
}

int imu_read_blocks_from_file(int first_block, int item_size, int block_count, FILE *file,
                              void *buffer)
{
    // Blocks count from 0, so first_block 3 starts at byte 1536.
    long offset = (long)(first_block & 0xFFFFFF) * XLF_BLOCK_SIZE;
    int bytes = (block_count & 0x7FFFFF) * XLF_BLOCK_SIZE;
    return imu_read_from_file(offset, item_size, bytes, file, buffer);
}

// The first argument is ignored and data goes to the file's present position. Success returns
// byte_count, not 0.
int imu_write_to_file(int, int item_size, int byte_count, FILE *file, const void *data)
{
    if (item_size <= 0 || byte_count < 0) return -4;
    size_t items = (size_t)(byte_count / item_size);
    return fwrite(data, (size_t)item_size, items, file) == items ? byte_count : -4;
}

int inm202(void *buffer, int item_size, int count, FILE *file)
{
    if (item_size != 1 && item_size != 2 && item_size != 4 && item_size != 8) return -1;
    long at = ftell(file), size = file_size(file);
    if (at < 0 || size < 0 || at > size || count < 0) return -1;
    size_t got = fread(buffer, (size_t)item_size, (size_t)count, file);
    // Reaching the end early fails the whole call, though the buffer may already hold unreversed
    // items.
    if (got != (size_t)count) return -1;
    if (item_size == 1) return count;
    unsigned char *p = static_cast<unsigned char *>(buffer);
    // Each item is reversed by itself, so the bytes 00 00 01 02 become 02 01 00 00. The result
    // counts bytes: 3 items of 4 return 12.
    for (int i = 0; i < count; ++i) reverse(p + (size_t)i * item_size, item_size);
    return count * item_size;
}

int cvu_fo_init(int swap)
{
    // A second call changes nothing, so the first swap setting holds until cvu_fo_reset.
    if (stack.initialised) return 1;
    stack.initialised = true;
    stack.swap = swap;
    return 0;
}

int cvu_fo_reset(void)
{
    for (int i = 0; i < stack.count; ++i)
        if (stack.files[i]) fclose(stack.files[i]);
    // The fresh object also ends a hold and clears initialised, so cvu_fo_init must come before
    // the next read.
    stack = FileStack();
    return 0;
}

int cvu_fo_open(const char *path, const char *mode)
{
    // Refusing to open or close during a hold keeps the remembered index valid.
    if (stack.held) return 3;
    if (stack.count >= XLF_FILE_STACK) return 2;
    FILE *f = nullptr;
    if (imu_open_file(path, mode, &f) != 0) return -6;
    stack.files[stack.count] = f;
    stack.current = stack.count++;
    return 0;
}

int cvu_fo_close(void)
{
    if (stack.held) return 3;
    if (stack.count == 0) return 2;
    FILE *f = stack.files[stack.count - 1];
    if (fclose(f) != 0) return -7;
    stack.files[--stack.count] = nullptr;
    // The new top becomes current even if another file was selected before; closing the last one
    // gives -1.
    stack.current = stack.count - 1;
    return 0;
}

int cvu_fo_read(long offset, int byte_count, void *buffer)
{
    if (!stack.initialised) return -2;
    FILE *f = current_file();
    if (!f) return 4;
    int rc = imu_read_from_file(offset, 1, byte_count, f, buffer);
    // Bytes are exchanged in pairs from the start of the buffer, so offset should fall on the
    // first byte of a 16-bit value.
    if (rc == 0 && stack.swap) imu_swap_bytes(buffer, byte_count);
    return rc;
}

int cvu_fo_read_blocks(int first_block, int block_count, void *buffer)
{
    long offset = (long)(first_block & 0xFFFFFF) * XLF_BLOCK_SIZE;
    return cvu_fo_read(offset, (block_count & 0x7FFFFF) * XLF_BLOCK_SIZE, buffer);
}

int cvu_fo_get_cur(int *index)
{
    // Refused during a hold, as it would overwrite the index needed to end it.
    if (stack.held) return 1;
    *index = stack.current;
    stack.remembered = true;
    stack.remembered_index = stack.current;
    return 0;
}

int cvu_fo_set_cur(int index)
{
    // With file 2 current, cvu_fo_get_cur yields 2, setting 0 selects file 0 and starts the hold,
    // and setting 2 returns and ends it. Another switch then needs a new cvu_fo_get_cur.
    if (stack.held) {
        if (index != stack.remembered_index) return 1;
        stack.current = index;
        stack.held = false;
        stack.remembered = false;
        return 0;
    }
    if (!stack.remembered || index < 0 || index >= stack.count) return 1;
    stack.current = index;
    stack.held = true;
    return 0;
}

} // extern "C"
