#pragma once

#include <cstdint>

// What kind of request waits for its reply, and so which handler reads the reply. The values
// are fixed: 4 is a kind no request uses.
enum TaskType : int32_t {
    TASK_FILE_LIST = 0,
    TASK_USER_LIST = 1,
    TASK_PRVCHAT_JOIN = 2,
    TASK_TRANSFER = 3,
    TASK_NONE = 4,
    TASK_FILE_INFO = 5,
    TASK_USER_INFO = 6,
    TASK_NEWS_CATEGORY = 7,
    TASK_NEWS_FOLDER = 8,
    TASK_NEWS_ARTICLE = 9,
    TASK_PRVCHAT_CREATE = 10,
    TASK_LOGIN = 11,
    TASK_NEWS_FILE = 12,
    TASK_ACCOUNT_LIST = 13,
    TASK_ACCOUNT = 14,     // one account read back (352)
    TASK_KEEP_ALIVE = 15,  // a 500: an error reply means the server does not know it
    TASK_BANNER = 16,      // a 212: its reply names the banner's transfer
    TASK_PREVIEW = 17,     // a 202 with the preview option: its reply names the transfer
};

// One request that waits for its reply, known by its transaction id.
struct HLTASK {
    uint32_t id = 0;
    TaskType type = TASK_NONE;
};
