// The *EXALL audit of a folder of images: every floppy image file below a folder (the formats the engine
// marks floppy), listed into one text file while the user's own image waits in memory.

#include "mainwindow/frmmain.h"

#include "appshell/hostdialogs.h"
#include "appshell/latin1text.h"
#include "appshell/longoperation.h"
#include "engine/ascii.h"
#include "engine/engine.h"
#include "mainwindow/frmprogress.h"
#include "mainwindow/state.h"
#include "viewers/render/catalogue.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace
{

const QString kAnyFilter = QStringLiteral("Any (*)");

bool isImageName(const fs::path &file)
{
    const std::optional<ImageFile::Format> format = ImageFile::formatOf(file);
    return format && format->floppy;
}

QString foundText(int32_t count)
{
    return count == 1 ? QStringLiteral("Found 1 Image") : QStringLiteral("Found %1 Images").arg(count);
}

// Writes text with a LF after every CR, the characters a view window shows for it.
void writeWithLineFeeds(QFile &file, std::string_view text)
{
    const std::string out = Ascii::withLfAfterCr(text);
    file.write(out.data(), static_cast<qint64>(out.size()));
}

// The audit file as a sink of the catalogue lister; bold and underline have no place in plain text.
class AuditFileSink : public Render::Sink
{
public:
    explicit AuditFileSink(QFile &file) : m_file(file) {}
    void ShowData(std::string_view text, Render::Style /*style*/) override
    {
        writeWithLineFeeds(m_file, text);
    }

private:
    QFile &m_file;
};

// The items of a folder in name order, so that an audit's file is the same on every host; none when
// the folder cannot be read.
std::vector<fs::directory_entry> folderItems(const fs::path &folder)
{
    std::vector<fs::directory_entry> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        items.push_back(*it);
    std::sort(items.begin(), items.end(), [](const fs::directory_entry &a, const fs::directory_entry &b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    return items;
}

// The loader's messages while it loads an image for the audit: kept for the audit file, never shown.
// They are caught for the load alone, which lets no events run, so no other window's message can
// come in meanwhile: a view's failed save or Find during the audit shows its message as ever.
class CapturedMessages
{
public:
    CapturedMessages() : m_saved(std::exchange(Module1::ui.message, nullptr))
    {
        Module1::ui.message = [this](const std::string &text) { m_last = text; };
    }
    ~CapturedMessages() { Module1::ui.message = std::move(m_saved); }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    // The last message.
    const std::string &last() const { return m_last; }

private:
    std::function<void(const std::string &)> m_saved;
    std::string m_last;
};

// The one line the audit file holds for an image file that did not load. A file that holds no
// directory the engine can take (text, an empty file, a damaged or too large disc) gets the line a
// listing gives for such a block; an empty file is not listed as the blank disc its loader starts
// from, which would be a disc that is not there. A file that could not be read at all keeps the
// loader's reason, which says so.
std::string refusedImageLine(const std::string &refusal)
{
    return refusal.starts_with(ImageFile::kUnreadable) ? refusal : std::string(Render::kNotDirectory);
}

// Loads an image file for the audit: nothing when it loaded, else the line that stands in for its
// listing. A warning about an image that loaded is no reason: its listing says what it holds.
std::optional<std::string> loadForAudit(const fs::path &file)
{
    const CapturedMessages messages;
    if (ImageFile::load(file) == Engine::Outcome::Done)
        return std::nullopt;
    return refusedImageLine(messages.last());
}

// The user's image, its free space list, name, file and unsaved flag, held while the engine lists the
// audited images and put back exactly afterwards: nothing is read again from the host.
class UserImage
{
public:
    UserImage()
        : m_bytes(std::move(Module1::DiscImg)), m_num(Module1::FreeSpaceNum), m_root(Module1::gsRoot),
          m_file(Module1::gsFile), m_unsaved(Module1::gDirty)
    {
        std::copy_n(Module1::FreeSpaceMap, Module1::kFreeSpaceSlots, m_map.begin());
        std::copy_n(Module1::FreeSpaceLen, Module1::kFreeSpaceSlots, m_len.begin());
    }
    ~UserImage()
    {
        Module1::replaceImage(std::move(m_bytes));
        std::copy(m_map.begin(), m_map.end(), Module1::FreeSpaceMap);
        std::copy(m_len.begin(), m_len.end(), Module1::FreeSpaceLen);
        Module1::FreeSpaceNum = m_num;
        Module1::gsRoot = m_root;
        Module1::gsFile = m_file;
        Module1::gDirty = m_unsaved;
    }
    UserImage(const UserImage &) = delete;
    UserImage &operator=(const UserImage &) = delete;

private:
    // The user's block itself, moved aside and back: never copied.
    Module1::ImageBlock m_bytes;
    std::array<int32_t, Module1::kFreeSpaceSlots> m_map{};
    std::array<int32_t, Module1::kFreeSpaceSlots> m_len{};
    int32_t m_num;
    std::string m_root;
    std::optional<fs::path> m_file;
    bool m_unsaved;
};

// Each image's path lines and then its *EXALL listing, or the line that stands in for it; stops before
// the next image once Cancel was pressed, or when the audit file can take no more.
void listImages(frmMain &window, const QPointer<frmProgress> &progress)
{
    const QPointer<frmMain> self(&window);
    for (int32_t i = 1; i <= window.FileCount && !Module1::gCancel; ++i) {
        const fs::path file = window.FileList[static_cast<size_t>(i)];
        window.ShowData(QStringLiteral("\r") + HostDialogs::toText(file) + QStringLiteral("\r\r"));
        if (const std::optional<std::string> refused = loadForAudit(file))
            window.ShowData(QString::fromStdString(*refused) + QStringLiteral("\r"));
        else
            window.ShowExAll(Catalogue::kRootSector,
                             Latin1Text::shown(Module2::GetDirName(Catalogue::kRootSector)));
        progress->pb->setValue(static_cast<int>(int64_t(i) * 100 / window.FileCount));
        Module1::doEvents();
        if (!self || !progress || window.TraceFile->error() != QFileDevice::NoError)
            return;
    }
}

// Steps 4 to the end once the output file is open: the walk, the listing, and the user's image back.
// Answers false when the audit file could not be written whole.
bool runAudit(frmMain &window, const fs::path &folder)
{
    const QPointer<frmMain> self(&window);
    bool written = true;
    Module1::setBusy(true);
    {
        const UserImage userImage;
        window.FileCount = 0;
        window.FileList.assign(1, fs::path());
        const QPointer<frmProgress> progress = new frmProgress(&window);
        progress->show();
        Module1::gCancel = false;
        std::error_code ec;
        const fs::path start = fs::absolute(folder, ec);
        window.AuditDirectories(progress, ec ? folder : start);
        if (self && progress)
            listImages(window, progress);
        if (self) {
            delete progress.data();
            written = window.TraceFile->flush() && window.TraceFile->error() == QFileDevice::NoError;
            window.TraceFile.reset();
        }
    }
    Module1::setBusy(false);
    if (self)
        Module3::ShowFree();
    return written;
}

} // namespace

bool frmMain::DiscEXALLDrive_Action()
{
    if (LongOperation::running())
        return false;
    if (Module1::gDirty && !QuerySaveChanges())
        return false;
    const std::optional<fs::path> folder =
        HostDialogs::choose({HostDialogs::Kind::Folder, QString(), QString(), this});
    if (!folder)
        return true;
    const std::optional<fs::path> output =
        HostDialogs::choose({HostDialogs::Kind::SaveFile, kAnyFilter, QStringLiteral("exall.txt"), this});
    if (!output)
        return false;
    const std::string outputName = output->filename().string();
    TraceFile = std::make_unique<QFile>(HostDialogs::toText(*output));
    if (!TraceFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TraceFile.reset();
        Module1::showMessage("Cannot Create File : " + outputName);
        return false;
    }
    bool written = true;
    {
        // The audit holds other images in memory while it runs: nothing may touch "the" image meanwhile.
        // A close stops it as Cancel does.
        const LongOperation::Gate operation(LongOperation::Input::Allowed, [] { Module1::gCancel = true; });
        if (!operation.claimed()) {
            TraceFile.reset();
            return false;
        }
        written = runAudit(*this, *folder);
    }
    if (!written)
        Module1::showMessage("Cannot Write File : " + outputName);
    return false;
}

void frmMain::AuditDirectories(frmProgress *progress, const fs::path &folder)
{
    const QPointer<frmMain> self(this);
    std::vector<fs::path> subFolders;
    if (Module1::gCancel)
        return;
    for (const fs::directory_entry &item : folderItems(folder)) {
        Module1::doEvents();
        if (!self || Module1::gCancel)
            return;
        // Links are neither followed nor counted, whatever they point at; devices and pipes are no images.
        std::error_code ec;
        const fs::file_status status = item.symlink_status(ec);
        if (ec || fs::is_symlink(status))
            continue;
        if (fs::is_directory(status)) {
            subFolders.push_back(item.path());
        } else if (fs::is_regular_file(status) && isImageName(item.path())) {
            FileList.push_back(item.path());
            ++FileCount;
            progress->txtImages->setText(foundText(FileCount));
        }
    }
    for (const fs::path &subFolder : subFolders) {
        if (Module1::gCancel)
            return;
        AuditDirectories(progress, subFolder);
        if (!self)
            return;
        Module1::doEvents();
        if (!self)
            return;
    }
}

void frmMain::ShowExAll(int32_t sector, const QString &path)
{
    if (!TraceFile)
        return;
    AuditFileSink sink(*TraceFile);
    Render::ShowExAll(sink, sector, Latin1Text::bytes(path));
}

void frmMain::ShowData(const QString &text)
{
    if (TraceFile)
        writeWithLineFeeds(*TraceFile, QFile::encodeName(text).toStdString());
}

void frmMain::ShowHeader(int32_t sector)
{
    if (!TraceFile)
        return;
    AuditFileSink sink(*TraceFile);
    Render::ShowHeader(sink, sector);
}
