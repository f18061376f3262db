#pragma once

#include "transfer/DownloadFileName.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {

// The local side of a folder download: a folder the items of a server's folder land in. Every
// level of an item's path comes from the server, so each is made a plain name as a single
// download's name is (DownloadFileName), and the tree is walked one level at a time below an
// open folder without following links: no item lands outside the folder, whatever the server
// sends or whatever links the folder already holds.
//
// A file in progress is written as "name.hpf" and takes its own name once whole, so a file of
// its own name is whole and a ".hpf" one is where a broken download stopped.
class LocalFolderTree {
public:
    static constexpr const char* kPartialSuffix = DownloadFileName::kPartialSuffix;

    enum class State { Missing, Whole, Partial, InTheWay };
    struct Look {
        State state = State::Missing;
        uint64_t held = 0;  // the partial file's length
    };

    // `root` is made when missing (one level); IsOpen() says whether that worked.
    explicit LocalFolderTree(const std::filesystem::path& root);
    ~LocalFolderTree();
    LocalFolderTree(const LocalFolderTree&) = delete;
    LocalFolderTree& operator=(const LocalFolderTree&) = delete;

    bool IsOpen() const { return m_root >= 0; }
    const std::filesystem::path& Root() const { return m_rootPath; }

    // The levels (wire bytes) as local names: each made safe.
    static std::vector<std::string> SafeLevels(const std::vector<std::string>& wireLevels,
                                               int32_t encoding);
    // root / levels, for texts.
    std::filesystem::path PathOf(const std::vector<std::string>& levels) const;

    // Makes the folder of these (safe) levels and every one above it; false when one of them
    // is a file or a link, or cannot be made.
    bool MakeFolder(const std::vector<std::string>& levels);
    // What the file of these levels is locally.
    Look LookAt(const std::vector<std::string>& levels) const;
    // Opens the partial file for writing at `offset` (made when missing, cut back to it when
    // longer); -1 on failure.
    int OpenPartial(const std::vector<std::string>& levels, uint64_t offset);
    // The whole file takes its own name.
    bool Finish(const std::vector<std::string>& levels);

private:
    // The open folder holding the item of these levels (its parents made when `make`); -1
    // when there is none. The caller closes it.
    int OpenParent(const std::vector<std::string>& levels, bool make) const;

    std::filesystem::path m_rootPath;
    int m_root = -1;
};

}  // namespace hl
