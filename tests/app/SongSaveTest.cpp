/*
 * Checks what a save does to the file system: which files it may replace, what it keeps of them,
 * and that a failed write leaves the old song whole. Tests set up a file, link, special node or
 * shared folder, record its state, save through the component and compare. Saves that need another
 * user, fewer rights or a file size limit run in a child process, so the test process keeps its
 * own. The child reports through a small exit code, and the parent then inspects the files.
 */
#include "notation/files/CheckedWrite.h"
#include "notation/ChordRow.h"
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SongFolder.h"

#include <acl/libacl.h>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plexa::test
{
namespace
{

// Makes the notation's shared tables in this process: a forked child of a process
// with threads must not be the first to make them, since that takes a lock some
// other thread may have held at the fork.
void makeSharedTablesBeforeForking (const std::vector<SectionRow>& rows)
{
    // The results are thrown away; parsing the chords and writing the whole song are what a save
    // in the child will do, so the tables it needs exist by then.
    for (const auto& row : rows)
        parseRow (row.chords);
    writeZsng ({}, rows, {});
}

using SavingASong = SongInAFolder;

// The child turns its log into an exit code, since the component's state there is not visible to
// the parent. The first line that matches decides: 1 for a saved message, 0 for the write failure
// with the full path, 2 if neither was logged.
TEST_F (SavingASong, UnderTheFileSizeLimitReportsTheFailure)
{
    PlexaComponent c;
    // The chords alone come to 30 times 19, or 570 bytes, well past the limit of 100, so the write
    // cannot fit.
    const std::vector<SectionRow> rows (30, SectionRow { "MainA", "Am F C G Dm E7 Am*2", false });
    SongInfo info;
    info.style = "Pop16";
    makeSharedTablesBeforeForking (rows);

    const int code = underFileSizeLimit (100, [&]
    {
        c.saveZsng (target, info, rows);
        const juce::ScopedLock sl (c.logLinesLock);
        for (const auto& line : c.logLines)
        {
            if (line.contains ("kaydedildi"))
                return 1;
            if (line.endsWith (utf8 ("] Yazılamadı: ") + target.getFullPathName()))
                return 0;
        }
        return 2;
    });
    EXPECT_EQ (code, 0) << "1: reported as saved, 2: no message";
    expectOldFileAlone();
}

// What stands at a path itself, a link not followed: its type, its rights, a
// link's text and a device's number.
struct Entry
{
    // All zero means that nothing could be found at the path. No real entry has type 0, so a
    // missing file does not compare equal to an existing one.
    mode_t type = 0;
    mode_t rights = 0;
    std::string linkText;
    dev_t device = 0;

    bool operator== (const Entry& other) const
    {
        return type == other.type && rights == other.rights && linkText == other.linkText && device == other.device;
    }
};

// Uses lstat so that a link is described itself and not its target. Comparing two of these shows
// whether a save replaced a link with a regular file.
Entry entryAt (const juce::File& file)
{
    Entry entry;
    struct stat info;
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return entry;
    entry.type = info.st_mode & S_IFMT;
    // The mask takes the set-id and sticky bits along with the nine permission bits.
    entry.rights = info.st_mode & 07777;
    // The device number has a meaning for device nodes alone; elsewhere it is set to 0 so that it
    // cannot upset a comparison.
    entry.device = S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode) ? info.st_rdev : 0;
    if (S_ISLNK (info.st_mode))
    {
        char text[4096];
        // readlink adds no terminator and returns -1 on failure, so the text is taken by length
        // and a failure leaves it empty.
        const auto length = ::readlink (file.getFullPathName().toRawUTF8(), text, sizeof (text));
        entry.linkText.assign (text, length > 0 ? (size_t) length : 0);
    }
    return entry;
}

// Lets a failed comparison print both entries. The stream keeps its number base, so it is set back
// to decimal before the device number.
std::ostream& operator<< (std::ostream& out, const Entry& entry)
{
    return out << "type " << std::oct << entry.type << ", rights " << entry.rights << std::dec << ", link '"
               << entry.linkText << "', device " << entry.device;
}

// Unlike entryAt this follows links, so it gives the rights of the song behind one. A file that is
// not there gives 0.
mode_t rightsOf (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The rights a new file gets here: those of one made with the usual 0666, less the umask.
mode_t usualRights (const juce::File& folder)
{
    // The umask cannot be read without setting it, so a probe file shows its effect: under 022,
    // for example, 0666 becomes 0644. O_EXCL insists on a new file, because the mode given to open
    // does not apply to one that exists.
    const auto probe = folder.getChildFile ("usual-rights-probe");
    const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ::close (fd);
    const auto rights = rightsOf (probe);
    probe.deleteFile();
    return rights;
}

// A save that blocks fails the case instead of hanging the suite: a reader opened
// on the path releases a writer that waits for one.
class BlockWatch
{
public:
    // The thread starts waiting as soon as the object is made and shares its members, so the
    // object has to stay in place until the destructor has joined it. The path is captured by
    // copy.
    explicit BlockWatch (const juce::File& path)
        : thread ([this, path]
          {
              std::unique_lock<std::mutex> lock (mutex);
              // Returns true once the destructor has set finished, even if that happened before
              // the wait began, and false after 20 seconds without it.
              if (done.wait_for (lock, std::chrono::seconds (20), [this] { return finished; }))
                  return;
              ADD_FAILURE() << path.getFullPathName() << " blocked the save";
              // O_NONBLOCK lets this open succeed on a FIFO that has no writer yet. The reader
              // stays open until the save is over, since closing it earlier could leave the writer
              // without a reader again.
              const int reader = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
              done.wait (lock, [this] { return finished; });
              if (reader >= 0)
                  ::close (reader);
          })
    {
    }

    ~BlockWatch()
    {
        {
            // The flag is set under the mutex so that the change cannot fall between the thread's
            // check and its sleep, which would lose the wake-up. The lock is released before the
            // join, as the thread needs it to finish.
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared last because members are initialised in order: the thread uses the mutex, the
    // condition and the flag from its first step.
    std::thread thread;
};

// Two sibling temporary folders: songs holds the paths the user chooses, elsewhere holds the songs
// that links point to. The helpers each make one kind of entry and return its path.
class SavingThroughTheDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (songs.createDirectory());
        ASSERT_TRUE (elsewhere.createDirectory());
        info.style = "Pop16";
    }
    void TearDown() override
    {
        songs.deleteRecursively();
        elsewhere.deleteRecursively();
    }

    juce::File song (const juce::File& folder, const char* name, mode_t rights)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (oldText, false, false, "\n"));
        // chmod sets the rights exactly, whereas those given at creation would be cut by the
        // umask.
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), rights), 0);
        return file;
    }

    // The text is stored as given and not checked, so a link can be relative or point to a song
    // that does not exist yet.
    juce::File link (const char* name, const std::string& text)
    {
        const auto file = songs.getChildFile (name);
        EXPECT_EQ (::symlink (text.c_str(), file.getFullPathName().toRawUTF8()), 0);
        return file;
    }

    juce::File fifo (const char* name)
    {
        const auto file = songs.getChildFile (name);
        EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
        return file;
    }

    juce::File socket (const char* name)
    {
        const auto file = songs.getChildFile (name);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName().toStdString();
        // A socket address holds a short, fixed-length path. The strict comparison leaves room for
        // the terminator, which copy does not write; it comes from the zeroed struct.
        EXPECT_LT (path.size(), sizeof (address.sun_path));
        path.copy (address.sun_path, sizeof (address.sun_path) - 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd); // the socket's node stays
        return file;
    }

    // Like /dev/null: reads empty, swallows every write.
    juce::File device (const char* name)
    {
        const auto file = songs.getChildFile (name);
        EXPECT_EQ (::mknod (file.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0);
        return file;
    }

    std::string pathIn (const juce::File& folder, const char* name) const
    {
        return folder.getChildFile (name).getFullPathName().toStdString();
    }

    juce::String oldText = "ZSNG1\n[Intro] C\n";
    const std::vector<SectionRow> rows { { "Intro", "Am*2", false }, { "MainA", "Am F C G", true } };
    SongInfo info;
    juce::File songs = juce::File::createTempFile ("songs");
    juce::File elsewhere = juce::File::createTempFile ("elsewhere");
};

// Saves over each kind of path. A regular file, reached directly or through links, gets the new
// text and keeps its rights; whatever else stands at the path is refused and left as it was.
TEST_F (SavingThroughTheDialog, OnlyARegularFileIsReplacedKeepingItsRightsAndTheLinksToIt)
{
    const bool root = ::geteuid() == 0;
    const auto usual = usualRights (songs);

    struct Case
    {
        const char* what;
        // A function, so that the entry is made when its row comes up and not while the table is
        // being built.
        std::function<juce::File()> chosen; // the path the user chose
        juce::File song;                    // the file that holds the song when it is saved, else none
        mode_t rights;                      // of that file afterwards
    };
    // A default File marks rows in which no file may receive the song; the loop then expects the
    // failure message.
    const juce::File refused;
    const Case cases[] = {
        { "a private song", [&] { return song (songs, "private.zsng", 0600); }, songs.getChildFile ("private.zsng"), 0600 },
        { "a song for the group", [&] { return song (songs, "group.zsng", 0640); }, songs.getChildFile ("group.zsng"), 0640 },
        { "a new song", [&] { return songs.getChildFile ("new.zsng"); }, songs.getChildFile ("new.zsng"), usual },
        { "an absolute link", [&] { song (elsewhere, "a.zsng", 0600); return link ("a.zsng", pathIn (elsewhere, "a.zsng")); },
          elsewhere.getChildFile ("a.zsng"), 0600 },
        { "a relative link", [&] { song (elsewhere, "r.zsng", 0644);
                                   // A relative link is resolved from the folder it lies in: up
                                   // from songs, then down into its sibling elsewhere.
                                   return link ("r.zsng", "../" + elsewhere.getFileName().toStdString() + "/r.zsng"); },
          elsewhere.getChildFile ("r.zsng"), 0644 },
        { "a chain of links", [&] { song (elsewhere, "c.zsng", 0600); link ("c1.zsng", pathIn (elsewhere, "c.zsng"));
                                    return link ("c2.zsng", "c1.zsng"); },
          elsewhere.getChildFile ("c.zsng"), 0600 },
        { "a link to a song not yet there", [&] { return link ("d.zsng", pathIn (elsewhere, "d.zsng")); },
          elsewhere.getChildFile ("d.zsng"), usual },
        { "a FIFO", [&] { return fifo ("pipe.zsng"); }, refused, 0 },
        { "a link to a FIFO", [&] { fifo ("pipe2.zsng"); return link ("pipelink.zsng", "pipe2.zsng"); }, refused, 0 },
        { "a socket", [&] { return socket ("socket.zsng"); }, refused, 0 },
        { "a device node", [&] { return root ? device ("device.zsng") : juce::File(); }, refused, 0 },
        { "a folder", [&] { songs.getChildFile ("folder.zsng").createDirectory(); return songs.getChildFile ("folder.zsng"); },
          refused, 0 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        const auto chosen = row.chosen();
        if (chosen == juce::File())
            continue; // a device node can only be made by root
        // Taken after the row has made its entry and before the save, so it describes what the
        // user chose. For a new song it is the all-zero entry.
        const auto before = entryAt (chosen);

        PlexaComponent c;
        {
            // The inner block ends the watch right after the save, so its 20 seconds cover the
            // save and not the checks below.
            const BlockWatch watch (chosen);
            c.saveZsng (chosen, info, rows);
        }

        if (row.song != juce::File())
        {
            EXPECT_EQ (c.statusLabel.getText(), "Kaydedildi: " + chosen.getFullPathName());
            EXPECT_EQ (row.song.loadFileAsString(), writeZsng (info, rows, {}));
            EXPECT_EQ (rightsOf (row.song), row.rights);
            // True for the link rows alone. The song's bytes changed at the target, while the
            // chosen path must still be a link with the same text.
            if (chosen != row.song)
                EXPECT_EQ (entryAt (chosen), before) << "the link stays";
        }
        else
        {
            EXPECT_EQ (c.statusLabel.getText(), utf8 ("Yazılamadı: ") + chosen.getFullPathName());
            EXPECT_EQ (entryAt (chosen), before);
        }
        EXPECT_EQ (hiddenNames (songs), juce::StringArray()) << "no temporary file";
        EXPECT_EQ (hiddenNames (elsewhere), juce::StringArray()) << "no temporary file";
    }
}

// A new file made beside the link would fail here, since that folder is read-only. The save has to
// follow the link first and work in the folder of the real song.
TEST_F (SavingThroughTheDialog, ASongWhoseLinkLiesInAFolderWeMayNotWriteIsSavedInItsOwnFolder)
{
    const auto target = song (elsewhere, "song.zsng", 0644);
    const auto chosen = link ("song.zsng", pathIn (elsewhere, "song.zsng"));
    ASSERT_EQ (::chmod (songs.getFullPathName().toRawUTF8(), 0555), 0);

    PlexaComponent c;
    makeSharedTablesBeforeForking (rows);
    const int code = inChild ([&]
    {
        // Root is not held back by permission bits, so the folder's 0555 would prove nothing
        // without this. It is done in the child, so the parent can still restore the rights.
        obeyFilePermissions();
        c.saveZsng (chosen, info, rows);
        return c.statusLabel.getText() == "Kaydedildi: " + chosen.getFullPathName() ? 0 : 1;
    });
    // Restored before the results are checked, as TearDown has to delete the link from this folder
    // and an early end of the test would otherwise leave it closed.
    ASSERT_EQ (::chmod (songs.getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_EQ (code, 0);
    EXPECT_EQ (target.loadFileAsString(), writeZsng (info, rows, {}));
    EXPECT_TRUE (chosen.isSymbolicLink());
}

// A band's songs: the owner 2001, the member 2002 who saves (primary group 2002,
// also in the band's group 3000) and another user 2003. The member saves through
// the dialog's completion as a person would, in a child that is no longer root.
constexpr uid_t owner = 2001, member = 2002, otherUser = 2003;
// Plain numbers are enough for chown and the access lists; no accounts with these ids have to
// exist.
constexpr gid_t band = 3000;

// The access list's entries, as getfacl prints them; empty without a list.
std::string accessListOf (const juce::File& file)
{
    const acl_t acl = ::acl_get_file (file.getFullPathName().toRawUTF8(), ACL_TYPE_ACCESS);
    if (acl == nullptr)
        return "<none>";
    std::string text;
    if (::acl_equiv_mode (acl, nullptr) != 0) // more than the rights say
        if (char* entries = ::acl_to_any_text (acl, nullptr, ',', 0))
        {
            text = entries;
            ::acl_free (entries);
        }
    ::acl_free (acl);
    return text;
}

// Takes the short text form, in which u, g, m and o stand for user, group, mask and other. Text
// that cannot be parsed ends this helper, not the test that called it.
void setAccessList (const juce::File& file, const char* entries)
{
    const acl_t acl = ::acl_from_text (entries);
    ASSERT_NE (acl, nullptr) << entries;
    EXPECT_EQ (::acl_set_file (file.getFullPathName().toRawUTF8(), ACL_TYPE_ACCESS, acl), 0) << entries;
    ::acl_free (acl);
}

// The user.* attributes as name=value lines, in name order.
std::string attributesOf (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    std::string names (4096, '\0');
    // Names come back one after another, each ended by a zero byte. For user.band and user.take
    // the loop stands at 0, then 10, and stops at 20, the length. A failure returns -1 and the
    // loop does not start.
    const auto length = ::listxattr (path.c_str(), names.data(), names.size());
    juce::StringArray lines;
    for (size_t at = 0; length > 0 && at < (size_t) length; at += std::strlen (names.c_str() + at) + 1)
    {
        const std::string name (names.c_str() + at);
        // Other name spaces are passed over; an access list may show up here as a system
        // attribute, and accessListOf covers that.
        if (name.rfind ("user.", 0) != 0)
            continue;
        char value[256] {};
        const auto size = ::getxattr (path.c_str(), name.c_str(), value, sizeof (value));
        // Attribute values have no terminator, so the returned size sets the length, and a failed
        // read counts as an empty value.
        lines.add (juce::String (name) + "=" + juce::String (value, (size_t) juce::jmax ((ssize_t) 0, size)));
    }
    // The order in which the system lists attributes is not fixed, so sorting keeps two equal sets
    // equal as text.
    lines.sort (false);
    return lines.joinIntoString ("\n").toStdString();
}

// Everything about a song that a save must keep, and its bytes.
struct SongState
{
    // The inode tells how a save was done: a new number means that another file was renamed into
    // place, the same number that the old file was written into. The link count shows whether a
    // second name still belongs to it.
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t rights = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::string accessList, attributes;
    juce::String text;
};

SongState stateOf (const juce::File& file)
{
    SongState state;
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    state.uid = info.st_uid;
    state.gid = info.st_gid;
    state.rights = info.st_mode & 07777;
    state.inode = info.st_ino;
    state.links = info.st_nlink;
    state.accessList = accessListOf (file);
    state.attributes = attributesOf (file);
    state.text = file.loadFileAsString();
    return state;
}

// Sets up one folder the band may write in and one that root alone may write in. A save here runs
// as the member in a child, while the parent stays root to make, inspect and delete the files.
class SharedSongs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "saving as another user of the song's group needs root to make that user";
        ASSERT_TRUE (root.createDirectory());
        // A band's folder the group may write, and one only root may.
        ASSERT_TRUE (bandFolder.createDirectory());
        ASSERT_EQ (::chown (bandFolder.getFullPathName().toRawUTF8(), owner, band), 0);
        ASSERT_EQ (::chmod (bandFolder.getFullPathName().toRawUTF8(), 0775), 0);
        ASSERT_TRUE (closedFolder.createDirectory());
        ASSERT_EQ (::chmod (closedFolder.getFullPathName().toRawUTF8(), 0755), 0);
        // The member has to pass through this folder to reach the songs, so its rights are set
        // outright and not left to the umask.
        ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0755), 0);
        info.style = "Pop16";
        makeSharedTablesBeforeForking (rows);
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File song (const juce::File& folder, const char* name, uid_t uid, gid_t gid, mode_t rights)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (oldText, false, false, "\n"));
        // The owner is changed before the rights, because chown can clear set-id bits and the case
        // with 02775 would lose them.
        EXPECT_EQ (::chown (file.getFullPathName().toRawUTF8(), uid, gid), 0);
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), rights), 0);
        return file;
    }

    // The member saves the rows over the song; with a limit, under that file size limit.
    // 0 when the status line says what it should.
    int saveAsMember (const juce::File& chosen, rlim_t sizeLimit)
    {
        PlexaComponent c;
        return inChild ([&]
        {
            // Exit codes 4 and 3 mean that the child could not be set up, 1 that the status line
            // was wrong. The user is changed first, so the save runs without root's rights.
            if (! becomeUser (member, member, { band }))
                return 4;
            // Writing past the limit raises this signal, which ends the process by default.
            // Ignored, it lets the write fail with an error that the save can report.
            std::signal (SIGXFSZ, SIG_IGN); // as the program does
            const rlimit limit { sizeLimit, sizeLimit };
            if (sizeLimit != RLIM_INFINITY && setrlimit (RLIMIT_FSIZE, &limit) != 0)
                return 3;
            c.saveZsng (chosen, info, rows);
            const auto expected = sizeLimit == RLIM_INFINITY ? "Kaydedildi: " + chosen.getFullPathName()
                                                             : utf8 ("Yazılamadı: ") + chosen.getFullPathName();
            return c.statusLabel.getText() == expected ? 0 : 1;
        });
    }

    // The old text is longer than the new one on purpose: a save into the same file must also cut
    // off the tail, or old lines would remain after the new song.
    juce::String oldText = juce::String::repeatedString ("[MainA] Am F C G\n", 212); // 3604 bytes
    // Shorter than the old song, longer than the limit.
    const std::vector<SectionRow> rows = std::vector<SectionRow> (30, SectionRow { "MainA", "Am F C G Dm E7 Am*2", false });
    SongInfo info;
    juce::File root = juce::File::createTempFile ("shared-songs");
    juce::File bandFolder = root.getChildFile ("band");
    juce::File closedFolder = root.getChildFile ("closed");
};

// Compares the full state of a song before and after a save by the member, once with room to write
// and once under a limit of 100 bytes. Owner, group, rights, access list, attributes and link
// count must match in both runs.
TEST_F (SharedSongs, ASaveByAnotherMemberOfTheGroupChangesTheBytesAndNothingElse)
{
    struct Case
    {
        const char* what;
        std::function<juce::File()> make; // the song the member saves over
        // Describes the run that succeeds. Under the size limit the inode must stay the same in
        // every row.
        bool renamed;                     // a new file took its place, else it was written into
    };
    // Renaming needs a folder the member may write in, and the new file would belong to the
    // member. It is therefore expected for the member's own songs in the band's folder, except the
    // hard-linked one; the owner's songs and those in the closed folder are written in place.
    const Case cases[] = {
        { "the owner's song the group may write", [&] { return song (bandFolder, "a.zsng", owner, band, 0664); }, false },
        { "the member's own song in the band's group", [&] { return song (bandFolder, "b.zsng", member, band, 0664); }, true },
        { "the member's own song with set-id bits", [&] { return song (bandFolder, "c.zsng", member, band, 02775); }, true },
        { "the member's own song with an access list",
          [&]
          {
              const auto file = song (bandFolder, "d.zsng", member, band, 0640);
              // With a list present, the group bits of the mode show the mask: 0640 with m::rw-
              // reads as 0660. A save that copied the mode alone would therefore not bring the
              // list back.
              setAccessList (file, "u::rw-,u:2003:rw-,g::r--,m::rw-,o::---");
              return file;
          },
          true },
        { "the owner's song whose access list lets the member write",
          [&]
          {
              const auto file = song (bandFolder, "e.zsng", owner, band, 0640);
              // The band's group may just read here; it is the entry for 2002 that lets the member
              // write. Such an entry is matched before the group ones.
              setAccessList (file, "u::rw-,u:2002:rw-,u:2003:r--,g::r--,m::rw-,o::---");
              return file;
          },
          false },
        { "the member's own song with attributes",
          [&]
          {
              const auto file = song (bandFolder, "f.zsng", member, band, 0664);
              // The pointer refers to the string held by file, so it is valid for as long as file
              // is.
              const auto path = file.getFullPathName().toRawUTF8();
              EXPECT_EQ (::setxattr (path, "user.band", "Gece", 4, 0), 0);
              EXPECT_EQ (::setxattr (path, "user.take", "3", 1, 0), 0);
              return file;
          },
          true },
        { "the owner's song with attributes",
          [&]
          {
              const auto file = song (bandFolder, "g.zsng", owner, band, 0664);
              EXPECT_EQ (::setxattr (file.getFullPathName().toRawUTF8(), "user.band", "Gece", 4, 0), 0);
              return file;
          },
          false },
        { "a hard-linked song",
          [&]
          {
              const auto file = song (bandFolder, "h.zsng", member, band, 0664);
              // A rename would give the new text to one name and leave the old text under the
              // other, so this song has to be written in place although the member owns it and may
              // write in the folder.
              EXPECT_EQ (::link (file.getFullPathName().toRawUTF8(),
                                 bandFolder.getChildFile ("h-second.zsng").getFullPathName().toRawUTF8()), 0);
              return file;
          },
          false },
        { "the owner's song in a folder the member may not write",
          [&] { return song (closedFolder, "i.zsng", owner, band, 0664); }, false },
        { "the member's own song in a folder the member may not write",
          [&] { return song (closedFolder, "j.zsng", member, band, 0664); }, false },
    };

    for (const auto& row : cases)
        for (const bool failing : { false, true })
        {
            SCOPED_TRACE (juce::String (row.what) + (failing ? ", under the file size limit" : ""));
            const auto file = row.make();
            // Read after the row has set rights, list and attributes, so those are the values the
            // save must keep.
            const auto before = stateOf (file);
            const auto secondName = bandFolder.getChildFile ("h-second.zsng");

            EXPECT_EQ (saveAsMember (file, failing ? 100 : RLIM_INFINITY), 0) << "the status line";

            const auto after = stateOf (file);
            EXPECT_EQ (after.uid, before.uid);
            EXPECT_EQ (after.gid, before.gid);
            EXPECT_EQ (after.rights, before.rights) << std::oct << after.rights << " for " << before.rights;
            EXPECT_EQ (after.accessList, before.accessList);
            EXPECT_EQ (after.attributes, before.attributes);
            EXPECT_EQ (after.links, before.links);
            // A failed save must leave the old file itself in place, so a new inode is expected
            // just where the row says renamed and the run has no limit.
            EXPECT_EQ (after.inode != before.inode, row.renamed && ! failing) << "renamed over or written into";
            const auto expectedText = failing ? oldText : writeZsng (info, rows, {});
            // Under the limit all 3604 old bytes must still be there, including for songs that are
            // written in place.
            EXPECT_EQ (after.text, expectedText);
            // True for the hard-linked row alone, because both names are deleted at the end of
            // each run.
            if (secondName.existsAsFile())
            {
                EXPECT_EQ (secondName.loadFileAsString(), expectedText) << "the second name";
                EXPECT_EQ (stateOf (secondName).inode, after.inode);
            }
            EXPECT_EQ (hiddenNames (file.getParentDirectory()), juce::StringArray()) << "no temporary file";
            // Both names go, since making the hard link again for the second run would fail if its
            // name were still taken.
            file.deleteFile();
            secondName.deleteFile();
        }
}

} // namespace
} // namespace plexa::test
