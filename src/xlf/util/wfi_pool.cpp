// Store life and the pool: 512 KiB zero-filled blocks handed out by a pointer bump, 8-byte
// aligned, released all at once by wfi001. Exhaustion never returns: it jumps to the pair's
// recovery point.
#include <stdlib.h>
#include <string.h>

#include "platsys/error.h"
#include "wfi_internal.h"
#include "xlf_lists.h"
#include "xlf_recovery.h"
#include "xlfui_message.h"

namespace wfi_store {
State state;
}

using namespace wfi_store;

namespace {

LinkList *block_list = nullptr;
char *next_free = nullptr; // next free byte of the block in use
long long bytes_left = 0;  // bytes left in it
size_t pool_bytes = 0;     // bytes of all blocks
size_t pool_limit = 0;     // 0: none

[[noreturn]] void exhausted(void) { XLF_jump_to_stack_frame(1, "Neutral store memory exhausted"); }

// Opens a block for a request of size bytes and makes it the block in use.
void open_block(int size)
{
    int32_t block_size = size <= WFI_BLOCK_SIZE ? WFI_BLOCK_SIZE : size;
    if (pool_limit && pool_bytes + (size_t)block_size > pool_limit) exhausted();
    void *memory = calloc(1, (size_t)block_size);
    if (!memory) exhausted();
    WFIBlock block = {block_size, 0, memory};
    LinkListItem *item = LL_CreateListItem(sizeof block, &block);
    if (!item) {
        free(memory);
        exhausted();
    }
    if (LinkListItem *in_use = block_list->tail)
        static_cast<WFIBlock *>(LL_GetListItemData(in_use))->left_over = (int32_t)bytes_left;
    LL_AddToTail(block_list, item);
    pool_bytes += (size_t)block_size;
    next_free = static_cast<char *>(memory);
    bytes_left = block_size;
}

} // namespace

void *wfi_store::alloc(size_t size)
{
    void *p;
    if (size > 0x7fffffff) exhausted();
    wfi005((int)size, &p);
    return p;
}

extern "C" {

int wfi005(int size, void **out)
{
    if (!block_list) exhausted();
    if (size < 0) {
        ERROR_internal(__FILE_NAME__, __LINE__, "pool request of %d bytes", size);
        exhausted();
    }
    if (block_list->count == 0 || (long long)size > bytes_left - 8) open_block(size);
    long long skip = (long long)(-(uintptr_t)next_free & 7);
    char *p = next_free + skip;
    next_free = p + size;
    bytes_left -= skip + size;
    if (out) *out = p;
    return 0;
}

int wfi000(void)
{
    if (block_list) wfi001(); // a store left open is released, not leaked
    memset(&state, 0, sizeof state);
    block_list = LL_CreateLinkList();
    if (!block_list) return WFI_NO_MEMORY;
    next_free = nullptr;
    bytes_left = 0;
    pool_bytes = 0;
    for (int what = 0; what < 3; ++what) {
        int index;
        int status = wfi100(what, &index);
        if (status) return status;
    }
    return 0;
}

int wfi001(void)
{
    memset(&state, 0, sizeof state);
    if (block_list) {
        int n = LL_GetListSize(block_list);
        xlfui_processMessage(XLF_MSG_RELEASING_BLOCKS, 0, n);
        while (LinkListItem *item = LL_Pop(block_list)) {
            WFIBlock *b = static_cast<WFIBlock *>(LL_GetListItemData(item));
            free(b->memory);
            xlfui_processMessage(XLF_MSG_BLOCK_RELEASED, 0, n--, b->size / 1024, b->left_over);
            LL_DeleteListItem(item);
        }
        LL_FreeLinkList(block_list);
        block_list = nullptr;
    }
    next_free = nullptr;
    bytes_left = 0;
    pool_bytes = 0;
    return 0;
}

int wfi900(const char *src, char **out, int len)
{
    if (!out) return WFI_NO_MEMORY;
    *out = nullptr;
    if (!src) return 0;
    if (len < 0) return WFI_NO_MEMORY;
    // Never read past the end of src: a shorter text is copied whole.
    size_t n = strnlen(src, (size_t)len);
    char *copy = static_cast<char *>(alloc(n + 1));
    memcpy(copy, src, n);
    copy[n] = '\0';
    *out = copy;
    return 0;
}

int wfi901(const char *src, char **out)
{
    if (!out) return WFI_NO_MEMORY;
    *out = nullptr;
    if (!src) return 0;
    size_t n = strlen(src);
    return wfi900(src, out, n > 0x7ffffffe ? 0x7ffffffe : (int)n);
}

LinkList *WFI_GetWFIBlockList(void) { return block_list; }

void WFI_SetWFIBlockList(LinkList *list)
{
    block_list = list;
    // The next request opens a fresh block of the new list.
    next_free = nullptr;
    bytes_left = 0;
    pool_bytes = 0;
    if (list)
        for (LinkListItem *it = list->head; it; it = it->next)
            pool_bytes += (size_t) static_cast<WFIBlock *>(LL_GetListItemData(it))->size;
}

void WFI_SetPoolLimit(size_t bytes) { pool_limit = bytes; }

size_t WFI_AskPoolBytes(void) { return pool_bytes; }

} // extern "C"
