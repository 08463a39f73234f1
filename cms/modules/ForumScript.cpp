// ForumScript.cpp - the forum administration's reaction tree script: one line of script in
// template markup that the reaction page fills, one generated line per reaction.
#include "cms/modules/Forum.h"

#include <map>
#include <sstream>

#include "cms/core/Quoting.h"
#include "cms/core/cManager.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

namespace {

// The script as written, a statement or part of one per line; each line is joined to the last
// with one blank, so the answer holds no line break. Labels stand as @nnnn@.
constexpr const char* kScript = R"JS(
function Folder(folderDescription, hpageId, image, onOff, reference, total) {
this.reference = reference; this.desc = folderDescription; this.hpageId = hpageId; this.image = image; this.onOff = onOff;
this.id = -1; this.navObj = 0; this.iconImg = 0; this.nodeImg = 0; this.isLastNode = 0; this.total = total;
this.isOpen = true; this.iconSrc = 'images/space.gif'; this.children = new Array(); this.nChildren = 0;
this.initialize = initializeFolder; this.setState = setStateFolder; this.addChild = addChild;
this.createIndex = createEntryIndex; this.hide = hideFolder; this.display = display; this.renderOb = drawFolder;
this.totalHeight = totalHeight; this.subEntries = folderSubEntries; this.outputLink = outputFolderLink; }
function setStateFolder(isOpen) {
var subEntries; var totalHeight; var fIt = 0; var i = 0;
if (isOpen == this.isOpen) return;
if (browserVersion == 2) { totalHeight = 0;
for (i = 0; i < this.nChildren; i++) totalHeight = totalHeight + this.children[i].navObj.clip.height;
subEntries = this.subEntries(); if (this.isOpen) totalHeight = 0 - totalHeight;
for (fIt = this.id + subEntries + 1; fIt < nEntries; fIt++) indexOfEntries[fIt].navObj.moveBy(0, totalHeight);
totalMove = totalMove + totalHeight; }
this.isOpen = isOpen; propagateChangesInState(this); }
function propagateChangesInState(folder) {
var i = 0; var red = folder.total != 0 ? '_red' : '';
if (folder.isOpen) { if (folder.nodeImg) { if (folder.isLastNode) folder.nodeImg.src = 'images/tree_mlastnode' + red + '.gif'; else folder.nodeImg.src = 'images/tree_mnode' + red + '.gif'; }
if (folder.iconImg) folder.iconImg.src = 'images/space.gif';
for (i = 0; i < folder.nChildren; i++) folder.children[i].display(); }
else { if (folder.nodeImg) { if (folder.isLastNode) folder.nodeImg.src = 'images/tree_plastnode' + red + '.gif'; else folder.nodeImg.src = 'images/tree_pnode' + red + '.gif'; }
if (folder.iconImg) folder.iconImg.src = 'images/space.gif';
for (i = 0; i < folder.nChildren; i++) folder.children[i].hide(); } }
function hideFolder() {
if (browserVersion == 1) { if (this.navObj.style.display == 'none') return; this.navObj.style.display = 'none'; }
else { if (this.navObj.visibility == 'hidden') return; this.navObj.visibility = 'hidden'; }
this.setState(0); }
function initializeFolder(level, lastNode, leftSide) {
var i = 0; var numberOfFolders; var numberOfDocs; var nc; var red = this.total != 0 ? '_red' : '';
nc = this.nChildren; this.createIndex(); var auxEv = '';
if (browserVersion > 0) auxEv = "<a href='javascript:clickOnNode(" + this.id + ")'" + (browserVersion == 1 ? " onClick='blur()'" : "") + " onMouseOver='window.status=\"\";return true' onMouseOut='window.status=\"\";return true'>"; else auxEv = '<a>';
if (level > 0) { if (lastNode) { this.renderOb(leftSide + auxEv + "<img name='nodeIcon" + this.id + "' src='images/tree_mlastnode" + red + ".gif' width=16 height=22 border=0></a>"); leftSide = leftSide + "<img src='images/tree_blank.gif' width=16 height=22>"; this.isLastNode = 1; }
else { this.renderOb(leftSide + auxEv + "<img name='nodeIcon" + this.id + "' src='images/tree_mnode" + red + ".gif' width=16 height=22 border=0></a>"); leftSide = leftSide + "<img src='images/tree_vertline.gif' width=16 height=22>"; this.isLastNode = 0; } }
else this.renderOb('');
if (nc > 0) { level = level + 1; for (i = 0; i < this.nChildren; i++) { if (i == this.nChildren - 1) this.children[i].initialize(level, 1, leftSide); else this.children[i].initialize(level, 0, leftSide); } } }
function drawFolder(leftSide) {
if (browserVersion == 2) { if (!doc.yPos) doc.yPos = 8; doc.write("<layer id='folder" + this.id + "' top=" + doc.yPos + " visibility=hidden>"); }
doc.write("<table height='22'"); if (browserVersion == 1) doc.write(" id='folder" + this.id + "' style='position:block;'");
doc.write(" border=0 cellspacing=0 cellpadding=0>"); doc.write("<tr><td>"); doc.write(leftSide);
this.outputLink(); doc.write("<img name='folderIcon" + this.id + "' "); doc.write("src='" + this.iconSrc + "' border=0></a>");
doc.write("</td><td>"); doc.write(this.onOff); doc.write("</td><td nowrap>");
if (USETEXTLINKS) { this.outputLink(); doc.write(this.desc + "</a>" + this.image); } else doc.write(this.desc + this.image);
doc.write("</td>"); doc.write("</table>");
if (browserVersion == 2) doc.write("</layer>");
if (browserVersion == 1) { this.navObj = doc.all['folder' + this.id]; this.iconImg = doc.all['folderIcon' + this.id]; this.nodeImg = doc.all['nodeIcon' + this.id]; }
else if (browserVersion == 2) { this.navObj = doc.layers['folder' + this.id]; this.iconImg = this.navObj.document.images['folderIcon' + this.id]; this.nodeImg = this.navObj.document.images['nodeIcon' + this.id]; doc.yPos = doc.yPos + this.navObj.clip.height; } }
function outputFolderLink() {
if (this.hpageId) { doc.write("<a href='javascript:clickOnFolder(" + this.id + ");" + this.hpageId + "' title='@2175@'"); doc.write(" onMouseOver='window.status=\"\";return true' onMouseOut='window.status=\"\";return true'>"); }
else doc.write('<a>'); }
function addChild(childNode) { this.children[this.nChildren] = childNode; this.nChildren++; return childNode; }
function folderSubEntries() { var i = 0; var se = this.nChildren; for (i = 0; i < this.nChildren; i++) { if (this.children[i].children) se = se + this.children[i].subEntries(); } return se; }
function Item(itemDescription, itemLink, image, onOff, reference, total) {
this.reference = reference; this.desc = itemDescription; this.link = itemLink; this.image = image; this.onOff = onOff;
this.id = -1; this.navObj = 0; this.iconImg = 0; this.iconSrc = 'images/space.gif'; this.total = total;
this.initialize = initializeItem; this.createIndex = createEntryIndex; this.hide = hideItem; this.display = display;
this.renderOb = drawItem; this.totalHeight = totalHeight; }
function hideItem() {
if (browserVersion == 1) { if (this.navObj.style.display == 'none') return; this.navObj.style.display = 'none'; }
else { if (this.navObj.visibility == 'hidden') return; this.navObj.visibility = 'hidden'; } }
function initializeItem(level, lastNode, leftSide) {
this.createIndex();
if (level > 0) { if (lastNode) this.renderOb(leftSide + "<img src='images/tree_lastnode.gif' width=16 height=22>"); else this.renderOb(leftSide + "<img src='images/tree_node.gif' width=16 height=22>"); }
else this.renderOb(''); }
function drawItem(leftSide) {
if (browserVersion == 2) { if (!doc.yPos) doc.yPos = 8; doc.write("<layer id='item" + this.id + "' top=" + doc.yPos + " visibility=hidden>"); }
doc.write("<table "); if (browserVersion == 1) doc.write(" id='item" + this.id + "' style='position:block;'");
doc.write(" border=0 cellspacing=0 cellpadding=0>"); doc.write("<tr><td>"); doc.write(leftSide);
doc.write("<a href='javascript:" + this.link + "'>"); doc.write("<img id='itemIcon" + this.id + "' "); doc.write("src='" + this.iconSrc + "' border=0>"); doc.write("</a>");
doc.write("</td><td>"); doc.write(this.onOff); doc.write("</td><td nowrap>");
if (USETEXTLINKS) doc.write("<a href='javascript:" + this.link + "' title='@2175@'>" + this.desc + "</a>" + this.image); else doc.write(this.desc + this.image);
doc.write("</table>");
if (browserVersion == 2) doc.write("</layer>");
if (browserVersion == 1) { this.navObj = doc.all['item' + this.id]; this.iconImg = doc.all['itemIcon' + this.id]; }
else if (browserVersion == 2) { this.navObj = doc.layers['item' + this.id]; this.iconImg = this.navObj.document.images['itemIcon' + this.id]; doc.yPos = doc.yPos + this.navObj.clip.height; } }
function display() { if (browserVersion == 1) this.navObj.style.display = 'block'; else this.navObj.visibility = 'show'; }
function createEntryIndex() { this.id = nEntries; indexOfEntries[nEntries] = this; nEntries++; }
function totalHeight() { var h = this.navObj.clip.height; var i = 0; if (this.isOpen) { for (i = 0; i < this.nChildren; i++) h = h + this.children[i].totalHeight(); } return h; }
function clickOnFolder(folderId) { var clicked = indexOfEntries[folderId]; if (!clicked.isOpen) clickOnNode(folderId); }
function clickOnNode(folderId) {
var clickedFolder = 0; var state = 0; totalMove = 0; clickedFolder = indexOfEntries[folderId]; state = clickedFolder.isOpen;
clickedFolder.setState(!state);
if (browserVersion == 2 && loaded) doc.layers['buttons'].moveBy(0, totalMove); }
function initializeDocument() {
if (doc.all) browserVersion = 1; else if (doc.layers) browserVersion = 2; else browserVersion = 0;
foldersTree.initialize(0, 1, ''); foldersTree.display();
if (browserVersion > 0) { doc.write("<layer top=" + indexOfEntries[nEntries - 1].navObj.top + ">&nbsp;</layer>");
clickOnNode(0); clickOnNode(0); loaded = true;
if (browserVersion == 2) doc.write("<layer id='buttons' top=" + (indexOfEntries[nEntries - 1].navObj.top + count * height) + ">&nbsp;</layer>"); } }
function entryParts(title, datum, total, reference, img, state) {
var counted = total != 0 ? '(' + total + ')' : '';
var onOff = "<a href='#' onClick='blur()'><img id='" + reference + "' src='images/" + (state == 1 ? 'on' : 'off') + ".gif' title='@2580@' width=9 height=22 border=0 onClick=\"setOnOff('" + reference + "')\"></a>";
var text = title + '<font size=1 color=#0000ff> - ' + datum + ' ' + counted + '</font>';
var image = "&nbsp; <a href='#' onClick='blur()'><img id='d" + reference + "' src='images/del0.gif' title='@1190@' width=15 height=15 border=0 align=bottom onClick=\"delItem('" + reference + "')\"></a>" + (img == 'new' ? "&nbsp; <img src='images/new.gif' width=28 height=9 align=bottom>" : "&nbsp; <img src='images/spacer.gif' width=28 height=9 align=bottom>");
return new Array(text, onOff, image); }
function gFld(val, title, datum, total, tot, reference, img, state) {
if (val != 0) return new Folder(title, '', '', '', '', 0);
var p = entryParts(title, datum, total, reference, img, state);
return new Folder(p[0], 'edit("' + reference + '")', p[2], p[1], reference, tot); }
function gLnk(target, title, datum, total, tot, reference, img, state) {
var p = entryParts(title, datum, total, reference, img, state);
if (reference.length == 2) count++;
return new Item(p[0], 'edit("' + reference + '")', p[2], p[1], reference, tot); }
function insFld(parentFolder, childFolder) { return parentFolder.addChild(childFolder); }
function insDoc(parentFolder, document) { parentFolder.addChild(document); }
function setOnOff(reference) {
var img = doc.getElementById ? doc.getElementById(reference) : doc.all[reference]; var state = img.src.indexOf('on.gif') >= 0 ? 0 : 1; var i = 0; var answer;
window.status = '@2579@'; top.busy = true;
var rs = top.link.rsGetObject(); answer = rs.forum_reactionOnOff('<!--!vorpix_site!-->', '<!--!vorpix_lang!-->', forumId, topicId, reference, state).return_value;
top.busy = false; window.status = '';
if (answer == '1') { alert('@4@'); return; }
for (i = 0; i < doc.images.length; i++) { var id = doc.images[i].id;
if (state == 0 && id && id.indexOf(reference) == 0) doc.images[i].src = 'images/off.gif';
if (state == 1 && id && id != '' && reference.indexOf(id) == 0) doc.images[i].src = 'images/on.gif'; } }
function delItem(reference) {
var img = doc.getElementById ? doc.getElementById('d' + reference) : doc.all['d' + reference];
if (img.src.indexOf('del1.gif') >= 0) { img.src = 'images/del0.gif'; deleted = deleted.replace(',' + reference + ',', ','); }
else { img.src = 'images/del1.gif'; deleted = deleted + reference + ','; } }
function delItems() {
if (deleted.length > 1) { if (confirm('@2578@\n\n@3@')) { doc.forms['forum'].action = '/vorpix/vorpix_forum/reactions.asp'; doc.forms['forum'].job.value = 'delete'; doc.forms['forum'].items.value = deleted; doc.forms['forum'].submit(); } } }
function edit(reference) {
var name = 'vorpix_Forum'; var winHeight = <!--!winHeight!-->;
myWins[name] = window.open('/vorpix/vorpix_forum/reaction.asp?pageId=' + pageId + '&forumId=' + forumId + '&topicId=' + topicId + '&reference=' + reference, name, 'resizable=1,toolbar=0,border=0,location=0,directories=0,status=0,menubar=0,scrollbars=1,copyhistory=0,width=480,height=' + <!--!winHeight!--> + ',top=' + (screen.availHeight - winHeight - 70) + ',left=' + (screen.availWidth - 510));
myWins[name].focus(); }
function back() { doc.forms['forum'].action = '/vorpix/vorpix_forum/topics.asp'; doc.forms['forum'].submit(); }
function close() { if (myWins['vorpix_Forum'] && !myWins['vorpix_Forum'].closed) myWins['vorpix_Forum'].close(); }
var myWins = new Object(); var pageId = '<!--!vorpix_pageId!-->'; var forum = '<!--!forum!-->'; var forumId = '<!--!forumId!-->';
var topicId = '<!--!topicId!-->'; var id = '<!--!id!-->'; var count = 0; var height = 22; var deleted = ',';
var USETEXTLINKS = 1; var indexOfEntries = new Array(); var nEntries = 0; var doc = document;
var browserVersion = <!--!ua!-->; var selectedFolder = 3; var loaded = false; var totalMove = 0;
var foldersTree = gFld(1, '<u>@2577@ <!--!topicName!--></u>', '', 0, 0, '', '', 0);
<!--!total_start!--><!--!mainReaction_start!--><!--!name!--> = <!--!id1!-->(foldersTree, <!--!id2!-->(<!--!value!-->, '<!--!reactionTitle!-->', '<!--!reactionDate!-->', <!--!reactionTotal!-->, <!--!reactionOffline!-->, '<!--!reference!-->', '<!--!image!-->', <!--!onOff!-->));<!--!mainReaction_end!-->
<!--!reaction_start!--><!--!name!--> = <!--!id1!-->(<!--!parent!-->, <!--!id2!-->(<!--!value!-->, '<!--!reactionTitle!-->', '<!--!reactionDate!-->', <!--!reactionTotal!-->, <!--!reactionOffline!-->, '<!--!reference!-->', '<!--!image!-->', <!--!onOff!-->));<!--!reaction_end!--><!--!total_end!-->
)JS";

}  // namespace

// Builds the browser script of the reaction tree by putting vocabulary texts in place of the
// @nnnn@ marks in kScript and joining its lines. The labels are fetched and quoted first, then
// each line is scanned once from left to right. Marks of the form <!--!name!--> hold no @ and pass
// through unchanged for the page to fill. In the browser, gFld and gLnk create the entries, insFld
// and insDoc hang them under a parent, and initializeDocument numbers and writes them, starting at
// foldersTree.
std::string Forum::getScript() {
    cManager vocabulary(context_);
    // The vocabulary works on the module's own connection and has to be given it before the first
    // getVocab call in the loop below.
    vocabulary.connect(conn_);
    // The labels follow the interface language held in the session, not the language of the
    // website whose forum is shown. Without a session the language is empty text.
    const std::string lang = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    std::map<std::string, std::string> labels;
    // A label used in kScript has to be listed here as well. One that is missing is not reported:
    // the scan below finds no entry for it and leaves the mark, such as @2175@, as visible text in
    // the page. The order of the numbers does not matter, because they only fill a map.
    for (int label : {2175, 2580, 1190, 2577, 2579, 4, 2578, 3}) {
        std::string text = vb::TextOf(vocabulary.getVocab(lang, label, 0));
        // These four labels end up in markup the script writes: 2175, 2580 and 1190 in title
        // attributes, 2577 in the heading of the root folder. The others go to window.status,
        // alert and confirm, which show plain text, so an encoded ampersand would appear there as
        // &amp;. A new label has to be sorted into one of the two groups by where the script uses
        // it.
        if (label == 2175 || label == 2580 || label == 1190 || label == 2577) text = htmlEncode(text);
        // Quoting for script comes after the HTML encoding because the browser undoes them in the
        // opposite order: it reads the script string first and the markup written from it later.
        // The key keeps both @ signs, so the scan can look up the piece it cuts out as it stands.
        labels["@" + std::to_string(label) + "@"] = jsQuote(text);
    }
    // The script relies on a reply's reference beginning with that of its parent. When setOnOff
    // switches an entry off, it turns off each image whose id starts with the reference; when it
    // switches one on, it turns on each image whose id is a beginning of the reference, so the
    // parents follow. delItem keeps its choice between commas: marking 003 and 005 gives
    // ",003,005,", and unmarking 003 leaves ",005,". delItems therefore acts only on a length
    // above 1.
    std::string script;
    // The text is a raw literal, so the \n in the confirm call stays a backslash and a letter for
    // the browser to read and does not split the line here. The two clickOnNode(0) calls in
    // initializeDocument are no idle pair: the first closes the root, and hiding its folders
    // closes them too; the second reopens the root alone, so the tree starts with just its first
    // level in view.
    std::istringstream lines(kScript);
    for (std::string line; std::getline(lines, line);) {
        // The literal begins with a line break, which makes the first line read an empty one.
        // Skipping it keeps a needless blank out of the answer, and blank lines may be used to
        // space out kScript.
        if (line.empty()) continue;
        // Labels are put in one pass, so a label's own text is never searched again.
        std::string out;
        // For alert('@4@'); the first mark is at 7 and the closing one at 9, so the piece looked
        // up is @4@. The text before it and the label are appended, the scan goes on at 10, finds
        // no further mark and copies the rest. Each round either ends the loop or moves forward
        // past at least one @, so it cannot run forever.
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t mark = line.find('@', at);
            // The check for npos matters because npos + 1 wraps to 0: the second search would
            // start over at the beginning of the line and could return an @ already dealt with,
            // and the code below would then cut from a position outside the line.
            const std::size_t close = mark == std::string::npos ? mark : line.find('@', mark + 1);
            // Covers both a line without any @ left and one with a single @ that has no partner;
            // either way the remainder is taken over unchanged.
            if (close == std::string::npos) {
                out += line.substr(at);
                break;
            }
            const auto found = labels.find(line.substr(mark, close - mark + 1));
            if (found == labels.end()) {
                // The text up to and including the first @ is copied, but the second is not
                // consumed, as it may open a real label. In a@b@4@ the piece @b@ is unknown, so a@
                // is copied and the scan resumes at b; the next pair is @4@, which is found.
                // Jumping behind the second @ would lose that label.
                out += line.substr(at, mark + 1 - at);
                at = mark + 1;
                continue;
            }
            // Here the opening @ is left out of the copied text, unlike in the branch above,
            // because the label replaces both signs and the number between them.
            out += line.substr(at, mark - at) + found->second;
            at = close + 1;
        }
        // Since a blank takes the place of each line break, kScript must not contain comments that
        // start with two slashes: one would swallow the whole rest of the script. For the same
        // reason a statement cannot count on the end of its line to finish it and needs its
        // semicolon or brace. The answer itself starts with a blank.
        script += " " + out;
    }
    // The reaction lines at the end are still templates at this point, and the order in which they
    // are filled matters. insFld returns the folder it added, so the variable on the left can
    // serve as parent in a later line, which means a parent has to come before its replies. insDoc
    // returns nothing and an Item has no addChild, so a reaction with replies has to be a folder.
    // In gFld the first argument has to be 0 for such an entry; any other value makes a bare title
    // without link or images, as for foldersTree.
    return script;
}

}  // namespace vorpix
