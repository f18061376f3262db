#pragma once

namespace kobtest {

// The ways real servers treat transfers that the fake transfer service can take on, one switch
// per quirk. All off: a server that does what the protocol's tables say.
struct FakeTransferQuirks {
    // The width of every integer field of a grant (107, 108, 116, 207): 2, 4 or 8 bytes; 0 the
    // smallest that holds the value.
    int integerWidth = 0;
    // A resumed download's "DATA" fork header gives the whole file's length, while only the
    // bytes from the resume offset on are sent, as 108 counts them (mobius).
    bool wholeLengthOnResume = false;
    // A resumed download's field 207 gives what is still to come, not the whole file (phxd).
    bool fileSizeIsRestOnResume = false;
    // The download grant carries field 207, the file's size.
    bool sendFileSize = true;
    // Field 204 in an upload request means "resume", whatever its value; without a partial
    // copy to go on with, such a request is never answered.
    bool anyOptionMeansResume = false;
    // An upload of a name the server holds is refused with "File already exists.".
    bool refuseExisting = false;
    // An upload is read fork by fork, as many as its object header announces; a fork that
    // never comes leaves the file partial until the connection closes.
    bool readAnnouncedForks = false;
    // A download that asks for a preview (204 = 2) gets the bare data fork, 108 and 207 its
    // length, and after it a resource fork header that nothing counts (mobius; phxd sends the
    // fork alone). Off: the option is ignored and the whole flattened file comes.
    bool previews = false;
};

}  // namespace kobtest
