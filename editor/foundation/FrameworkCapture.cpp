// FrameworkCapture.cpp - the capture of local files for automatic upload: the upload service's
// own collection, then the word processor's temporary pictures copied to the media folder under
// the titles the pictures had, and registered for upload in place of the originals.
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using vb::CompareMode;

namespace {

// Two routes lead local files to the upload service. CaptureLocalFiles first lets the service
// collect files itself, then runs CaptureWordImages, which goes over the service's waiting files
// and after that over the tags in the markup. Both of these passes copy a picture into one folder
// and have the service put the new name in place of the old. The markup is a single string edited
// in place, so positions found before an edit no longer hold after it. A failure in one step is
// passed over, and the work goes on with what the markup holds by then.
constexpr const char* kAutoUploadService = "CAutoUploadService";
constexpr const char* kMediaFileInfo = "CMediaFileInfo";

std::string forwardSlashes(std::string text) {
    modFileFunctions::ToForwardSlashes(text);
    return text;
}

// The folder path appears in the text, in any case and with either kind of slash.
bool ContainsPath(const std::string& text, std::string folder) {
    // An empty folder would be found in any text, so it has to answer false here, and again below
    // once a folder of slashes alone is trimmed away.
    if (folder.empty()) return false;
    if (vb::InStr(text, folder, CompareMode::Text) > 0) return true;
    folder = forwardSlashes(folder);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    return vb::InStr(forwardSlashes(text), folder, CompareMode::Text) > 0;
}

// The media folder of the capture's copies: TEMP, else the system's temporary folder.
std::string localFileDirectory() {
    if (const char* temp = std::getenv("TEMP"); temp && *temp) return temp;
    std::error_code ec;
    auto folder = fs::temp_directory_path(ec);
    // An error gives an empty folder instead of an exception.
    return ec ? std::string() : folder.string();
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Overwriting lets a picture be captured again under a title used before; the error code turns
    // a failed copy into false instead of an exception.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The service itself may carry the face, or else the object it wraps. The pointer owns nothing, so
// the caller has to hold on to the service for as long as it uses the face.
template <typename Face>
Face* serviceAs(const std::shared_ptr<IService>& service) {
    if (!service) return nullptr;
    if (auto* face = dynamic_cast<Face*>(service.get())) return face;
    auto object = service->ServiceObject();
    return dynamic_cast<Face*>(object.get());
}

}  // namespace

bool CFramework::CaptureLocalFiles(std::string& html, std::int16_t& flag1, std::int16_t& flag2, std::int16_t& flag3) {
    bool uploaded = false;
    try {
        auto uploadService = ServiceClass(kAutoUploadService);
        if (auto* upload = serviceAs<IAutoUploadService>(uploadService)) {
            std::string method = upload->TransferMethod();
            // The comparison is exact, so "ftp" in small letters does not count. With another
            // method the service's own collection is left out, but the word processor's pictures
            // are still handled below.
            if (method == "FTP" || method == "POST") {
                auto media = ServiceClass(kMediaFileInfo);
                uploaded = upload->UploadLocalFiles(html, media.get(), flag1, flag2, flag3);
            }
        }
    } catch (const std::exception&) {
        platform::com::passOver("the local files are not uploaded");
    }
    // Kept as a statement of its own: written inside the "or" below, it would be skipped whenever
    // the first stage had uploaded something.
    bool captured = CaptureWordImages(html);
    return uploaded || captured;
}

// A quick test that changes nothing in the markup. True means only that a capture may find
// something: a title attribute is there, the word processor's folder is named, or no word
// processor is at hand to tell its folder. An exception while asking gives false.
bool CFramework::MayHoldLocalFiles(const std::string& html) {
    bool may = false;
    try {
        if (vb::InStr(html, "origname", CompareMode::Text) > 0) return true;
        if (!wordProcessor_) return true;
        std::string folder = wordProcessor_->TemporaryFileFolder();
        may = !folder.empty() && ContainsPath(html, folder);
    } catch (const std::exception&) {
        platform::com::passOver("the markup is taken as holding no local file");
    }
    return may;
}

bool CFramework::CaptureWordImages(std::string& html) {
    bool answer = false;
    try {
        auto uploadService = ServiceClass(kAutoUploadService);
        auto media = ServiceClass(kMediaFileInfo);
        auto* upload = serviceAs<IAutoUploadService>(uploadService);
        if (!upload || !media) return false;
        std::vector<std::string> files = upload->FilesWithStatus(3);
        // The list runs in pairs, a name followed by its description. n is the last index, so n >
        // 0 means that at least one whole pair is there.
        long n = files.empty() ? 0 : static_cast<long>(files.size()) - 1;
        std::string localFolder = localFileDirectory();

        // First pass: files waiting for upload that lie below the word processor's temporary folder.
        bool secondPass = true;
        if (n > 0) {
            if (!wordProcessor_ && WordProcessorFactory) {
                try {
                    // The word processor is made only when files are waiting, and is then kept for
                    // later calls. If that fails, the first pass is left out but the second still
                    // runs.
                    wordProcessor_ = WordProcessorFactory();
                } catch (const std::exception&) {
                    platform::com::passOver("the local files are looked for without the word processor's folder");
                }
            }
            if (wordProcessor_) {
                std::string folder = wordProcessor_->TemporaryFileFolder();
                if (folder.empty()) {
                    secondPass = false;
                } else {
                    // The second condition keeps i + 1 inside the list should it end in a name
                    // without a description.
                    for (long i = 0; i <= n && i + 1 < static_cast<long>(files.size()); i += 2) {
                        try {
                            SurfaceFace().MsgDlgUpdate();
                            const std::string& name = files[static_cast<std::size_t>(i)];
                            const std::string& description = files[static_cast<std::size_t>(i + 1)];
                            long cut = vb::InStrRev(name, "\\");
                            if (cut == 0) cut = vb::InStrRev(name, "/");
                            // filePart keeps its leading separator: "C:\Temp\a.png" has cut = 8
                            // and gives "\a.png", from which ownName becomes "a.png".
                            std::string filePart = cut > 0 ? vb::Mid(name, cut) : name;
                            std::string extension = modFileFunctions::GetExtension(filePart);
                            if (vb::Right(filePart, 12) == "filelist.xml" || extension == "css") continue;
                            // A name no longer than folder plus file part lies directly in the
                            // folder and is skipped. With the folder "C:\Temp" (7),
                            // "C:\Temp\a.png" has 13 characters, not more than 7 + 6, while
                            // "C:\Temp\x\a.png" has 15 and is taken.
                            if (!ContainsPath(name, folder) || vb::Len(name) <= vb::Len(folder) + vb::Len(filePart))
                                continue;
                            const std::string ownName = cut > 0 ? vb::Mid(filePart, 2) : filePart;
                            // This call also takes the title attribute out of the markup, whether
                            // or not the title is then fit to name the copy.
                            std::string title = FindPictureTitle(html, ownName);
                            // The title comes from the document: it names the copy only when it
                            // stays a plain name inside the media folder.
                            if (!title.empty() && modFileFunctions::IsPlainSegment(title + "." + extension))
                                filePart = "/" + title + "." + extension;
                            else if (!modFileFunctions::IsPlainSegment(ownName))
                                continue;
                            std::string newName = forwardSlashes(localFolder + filePart);
                            // The file already stands where its copy would go.
                            if (newName == name) continue;
                            // The copy comes before the replacement, which makes the markup refer
                            // to the new name.
                            copyFile(name, newName);
                            upload->ReplaceLocalFile(html, name, description, newName);
                            answer = true;
                        } catch (const std::exception&) {
                            platform::com::passOver("that local file is left as it is");
                        }
                    }
                }
            }
        }
        // An empty folder from the word processor ends the whole capture, not just the first pass.
        if (!secondPass) return false;

        // Second pass: pictures that still carry their title in "origname" and lie elsewhere.
        long position = vb::InStr(1, html, "origname", CompareMode::Text);
        while (position > 0) {
            // Moving on by at least one character keeps the loop from finding the same attribute
            // for ever.
            long next = position + 1;
            try {
                long tag = vb::InStrRev(html, "<IMG", position, CompareMode::Text);
                if (tag > 0) {
                    SurfaceFace().MsgDlgUpdate();
                    // The tail is a copy, so attributes can be read from it whatever is removed
                    // from html.
                    std::string tail = vb::Mid(html, tag + 1);
                    std::string title = modParseHtml::GetAttribute(tail, "origname");
                    if (!title.empty()) {
                        std::string src = modParseHtml::GetAttribute(tail, "src");
                        if (vb::LCase(vb::Left(src, 8)) == "file:///") src = vb::Mid(src, 9);
                        std::string extension = modFileFunctions::GetExtension(src);
                        std::string alt = modParseHtml::GetAttribute(tail, "alt");
                        // The removal shifts the rest of the text to the left, so the search
                        // starts again just inside the tag; position + 1 could jump over text that
                        // has moved up.
                        if (RemoveAttributeAt(html, position, title)) next = tag + 1;
                        // A title that is no plain name (a path, "..", a separator) would put the
                        // copy outside the media folder: the picture stays as it is referenced.
                        if (!modFileFunctions::IsPlainSegment(title + "." + extension)) {
                            // The continue skips the search at the end of the loop, so the
                            // position has to be moved on here.
                            position = vb::InStr(next, html, "origname");
                            continue;
                        }
                        std::string target = localFolder + "/" + title + "." + extension;
                        std::string newName = forwardSlashes(target);
                        // A file that already has this name in the media folder is kept and not
                        // copied over.
                        if (!modFileFunctions::FileExists(target)) copyFile(src, newName);
                        upload->ReplaceLocalFile(html, src, alt, newName);
                    }
                }
            } catch (const std::exception&) {
                platform::com::passOver("that picture is left as it is");
            }
            position = vb::InStr(next, html, "origname");
        }
    } catch (const std::exception&) {
        platform::com::passOver("the remaining local files are left as they are");
    }
    return answer;
}

// Gives the title of the picture whose src ends in fileName, and removes the attribute from each
// match where it finds a title. The search does not stop at a match, so with several the last one
// decides the answer.
std::string CFramework::FindPictureTitle(std::string& html, const std::string& fileName) {
    std::string answer;
    try {
        std::string attribute = "origname";
        std::string tagName = "<IMG";
        long position = vb::InStr(html, attribute);
        // The second pair of names is tried only when "origname" occurs nowhere in the markup; one
        // call never mixes the two.
        if (position == 0) {
            attribute = "o:title";
            tagName = "v:imagedata";
            position = vb::InStr(html, attribute);
        }
        while (position > 0) {
            long next = position + 1;
            long tag = vb::InStrRev(html, tagName, position, CompareMode::Text);
            if (tag > 0) {
                std::string tail = vb::Mid(html, tag + 1);
                std::string src = modParseHtml::GetAttribute(tail, "src");
                // Only the end of src is compared, as the markup may write the folder part
                // differently. An empty name would match every src and is ruled out.
                if (!fileName.empty() && vb::Right(src, vb::Len(fileName)) == fileName) {
                    answer = modParseHtml::GetAttribute(tail, attribute);
                    if (!answer.empty() && RemoveAttributeAt(html, position, answer)) next = tag + 1;
                }
            }
            position = vb::InStr(next, html, attribute);
        }
    } catch (const std::exception&) {
        platform::com::passOver("the remaining attributes are left as they are");
    }
    return answer;
}

// Cuts from start, where the attribute's name begins, to the end of its value. In <IMG
// origname="Cat" src=...> start is 6 and the value stands at 16; after becomes 16 + 3 + 1 = 20
// and, past the space, 21, which leaves <IMG src=...>. False means the value was not found and
// html is unchanged.
bool CFramework::RemoveAttributeAt(std::string& html, long start, const std::string& value) {
    long valuePos = vb::InStr(start, html, value);
    if (valuePos == 0) return false;
    long equals = vb::InStrRev(html, "=", valuePos);
    bool quoted = false;
    if (equals > 0) {
        // White space may stand between the equals sign and the value. An opening quote, single or
        // double, means that a closing one has to go as well.
        long first = modHtml::SkipWhiteSpace(html, equals + 1);
        std::string ch = vb::Mid(html, first, 1);
        quoted = ch == "\"" || ch == "'";
    }
    long after = valuePos + vb::Len(value) + (quoted ? 1 : 0);
    // One more character, the separator after the attribute; never the tag's ">".
    if (vb::Mid(html, after, 1) != ">") ++after;
    html = vb::Left(html, start - 1) + vb::Mid(html, after);
    return true;
}

}  // namespace scrivane
