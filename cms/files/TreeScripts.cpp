// TreeScripts.cpp - the explorer tree page and the upload folder tree engine.
//
// The script is kept here as readable pieces; the page joins each piece's lines with a blank, so
// the script goes out as one line as the trees always were. No piece may hold a line comment.
#include "cms/files/TreeScripts.h"

#include <vector>

#include "cms/core/Quoting.h"
#include "platform/vb/Strings.h"

namespace vorpix::files {

namespace vb = platform::vb;

namespace {

// Builds the script text of the trees as strings with template tags left in, to be filled by
// whoever uses the result. An explorer page joins one kind's engine with the shared pieces: the
// shared functions do the drawing, opening and choosing, and call back into the kind's own
// functions for icons, titles, preview address and insertion. variantOf picks the kind's strings
// and explorerTreePage puts them in order, the root before the blocks that hang nodes below it.
// The upload tree is a separate engine that shares none of those pieces. In the browser, building
// the nodes only links them; initializeDocument then numbers and draws them, and later clicks find
// a node by that number.
constexpr const char* kCrLf = "\r\n";

// Each run of line breaks becomes a single blank, and breaks at the very start or end vanish:
// "\na;\nb;\n" gives "a; b;". Blanks inside a line stay as they are, so indentation in a piece
// would be kept.
std::string oneLine(std::string_view text) {
    std::string out;
    // Set while a line break is waiting to be written. The blank is written only once another
    // character follows, which is why a CR LF pair or several empty lines yield one blank and not
    // more.
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        // No blank goes in before the first character, nor after a line that already ends in one.
        if (blank && !out.empty() && out.back() != ' ') out += ' ';
        blank = false;
        out += c;
    }
    // A break still waiting here is dropped, so the callers add the blank between two pieces
    // themselves.
    return out;
}

// The pieces every explorer tree shares.
constexpr const char* kCommon = R"JS(
function h(s) { return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'); }
function el(name) { return doc.all ? doc.all[name] : doc.getElementById(name); }
function link(action, cls, tip, body) { return '<a href="javascript:' + action + '" onclick="this.blur()"' + (cls ? ' class="' + cls + '"' : '') + (tip ? ' title="' + tip + '"' : '') + '>' + body + '</a>'; }
function picture(name, src) { return '<img' + (name ? ' id="' + name + '" name="' + name + '"' : '') + ' src="' + localDir + src + '" width="20" height="18" border="0">'; }
function iconImage(name, src, alt) { return '<img id="' + name + '" name="' + name + '" src="' + localDir + src + '" border="0"' + (alt ? ' alt="' + alt + '"' : '') + '>'; }
function initializeFolder(level, lastNode, leftSide) { var i = 0; var nc = this.nChildren; var sign = ''; this.createIndex(); if (level > 0) { this.isLastNode = lastNode ? 1 : 0; sign = link('clickOnNode(' + this.id + ')', '', '', picture('nodeIcon' + this.id, lastNode ? 'tv_minusdotsb.gif' : 'tv_minusdots.gif')); } this.renderOb(leftSide + sign); if (level > 0) leftSide += picture('', lastNode ? 'spacer.gif' : 'tv_dotsl.gif'); for (i = 0; i < nc; i++) this.children[i].initialize(level + 1, i == nc - 1 ? 1 : 0, leftSide); }
function initializeItem(level, lastNode, leftSide) { this.createIndex(); if (level > 0) leftSide += picture('', lastNode ? 'tv_dotsb.gif' : 'tv_dots.gif'); this.renderOb(leftSide); }
function row(kind, node, left, right) { doc.write('<table id="' + kind + node.id + '" border="0" cellspacing="0" cellpadding="0" style="display:block"><tr><td nowrap>' + left + '</td><td valign="bottom" nowrap>' + right + '</td></tr></table>'); node.navObj = el(kind + node.id); }
function drawFolder(leftSide) { row('folder', this, leftSide + folderIcon(this), folderTitle(this)); this.iconImg = el('folderIcon' + this.id); this.nodeImg = el('nodeIcon' + this.id); }
function drawItem(leftSide) { row('item', this, leftSide + itemIcon(this), itemTitle(this)); this.iconImg = el('itemIcon' + this.id); }
function setStateFolder(isOpen) { if (isOpen == this.isOpen) return; this.isOpen = isOpen; propagateChangesInState(this); }
function propagateChangesInState(folder) { var i = 0; if (folder.nodeImg) folder.nodeImg.src = localDir + (folder.isOpen ? (folder.isLastNode ? 'tv_minusdotsb.gif' : 'tv_minusdots.gif') : (folder.isLastNode ? 'tv_plusdotsb.gif' : 'tv_plusdots.gif')); if (folder.iconImg) folder.iconImg.src = localDir + (folder.isOpen ? openIcon(folder) : closedIcon(folder)); for (i = 0; i < folder.nChildren; i++) { if (folder.isOpen) folder.children[i].display(); else folder.children[i].hide(); } }
function hideFolder() { if (this.navObj.style.display == 'none') return; this.navObj.style.display = 'none'; this.setState(false); }
function hideItem() { this.navObj.style.display = 'none'; }
function display() { this.navObj.style.display = 'block'; }
function createEntryIndex() { this.id = nEntries; indexOfEntries[nEntries] = this; nEntries++; }
function addChild(childNode) { this.children[this.nChildren] = childNode; this.nChildren++; return childNode; }
function folderFields(f) { f.id = -1; f.navObj = 0; f.iconImg = 0; f.nodeImg = 0; f.isLastNode = 0; f.isOpen = true; f.children = new Array; f.nChildren = 0; f.initialize = initializeFolder; f.setState = setStateFolder; f.addChild = addChild; f.createIndex = createEntryIndex; f.hide = hideFolder; f.display = display; f.renderOb = drawFolder; }
function itemFields(i) { i.id = -1; i.navObj = 0; i.iconImg = 0; i.initialize = initializeItem; i.createIndex = createEntryIndex; i.hide = hideItem; i.display = display; i.renderOb = drawItem; }
function clickOnNode(id) { var f = indexOfEntries[id]; f.setState(!f.isOpen); }
function fld(parentFolder, childFolder) { parentFolder.addChild(childFolder); return childFolder; }
function item(parentFolder, document) { parentFolder.addChild(document); }
function previewPane() { return top.document.all ? top.document.all.preview : top.document.getElementById('preview'); }
function preview(id) { refId = indexOfEntries[id]; previewPane().src = previewUrl(refId); }
function choose(node) { if (node != refId) { previewPane().src = ''; timeId = setTimeout('insertItem()', 100); } else insertItem(); refId = node; }
function dir(node) { var s = node ? String(node).substring(1) : ''; var parts = new Array; var i = 0; for (i = 0; i < s.length; i += 3) parts[parts.length] = s.substring(i, i + 3); return parts.join('/'); }
function initializeDocument() { Froot.initialize(0, 1, ''); Froot.display(); clickOnNode(0); clickOnNode(0);
)JS";

// Supplies what the shared functions call by name: folderIcon, folderTitle, itemIcon, itemTitle,
// openIcon, closedIcon, previewUrl and insertItem; renaming one here breaks the shared drawing. A
// title click inserts the page and an icon click previews it, but website, system and type 'F'
// folders only open or close by their icon, and such items get a bare picture. A node is a system
// node when its nodeId holds ".99" anywhere. With site "1" and language "2" in the opener, nodeId
// "1.2.5" is linked with "_self" and "3.1.4" with "_blank".
constexpr const char* kPages = R"JS(
function Folder(isWebsite, pageId, nodeId, title, iconOpen, iconClsd, type) { this.isWebsite = isWebsite; this.pageId = pageId; this.nodeId = nodeId; this.title = title; this.iconOpen = iconOpen; this.iconClsd = iconClsd; this.type = type; folderFields(this); }
function Item(pageId, nodeId, title, icon, type) { this.pageId = pageId; this.nodeId = nodeId; this.title = title; this.icon = icon; this.type = type; itemFields(this); }
function gFld(isWebsite, pageId, nodeId, title, iconOpen, iconClsd, type) { folder = new Folder(isWebsite, pageId, nodeId, title, iconOpen, iconClsd, type); return folder; }
function gLnk(pageId, nodeId, title, icon, type) { linkItem = new Item(pageId, nodeId, title, icon, type); return linkItem; }
function openIcon(f) { return 'tv_icon_' + f.iconOpen + '.gif'; }
function closedIcon(f) { return 'tv_icon_' + f.iconClsd + '.gif'; }
function isSystem(n) { return String(n.nodeId).indexOf('.99') >= 0; }
function pageTip(n) { return h(n.nodeId + ' (' + n.pageId + ')'); }
function folderIcon(f) { var img = iconImage('folderIcon' + f.id, openIcon(f)); if (f.isWebsite) return link('clickOnNode(' + f.id + ')', 'folder', '', img); if (isSystem(f)) return link('clickOnNode(' + f.id + ')', 'systemfolder', '', img); if (f.type == 'F') return link('clickOnNode(' + f.id + ')', 'folder', '', img); return link('preview(' + f.id + ')', '', previewTip, img); }
function folderTitle(f) { if (f.isWebsite) return link('clickOnNode(' + f.id + ')', 'folder', '', f.title); return link('insert(' + f.id + ')', isSystem(f) ? 'system' : '', pageTip(f), f.title); }
function itemIcon(i) { var img = iconImage('itemIcon' + i.id, 'tv_icon_' + i.icon + '.gif'); if (isSystem(i) || i.type == 'F') return img; return link('preview(' + i.id + ')', '', previewTip, img); }
function itemTitle(i) { return link('insert(' + i.id + ')', isSystem(i) ? 'system' : '', pageTip(i), i.title); }
function previewUrl(n) { return '/vorpix/view.asp?pageId=' + encodeURIComponent(n.pageId) + '&mode=' + encodeURIComponent(mode); }
function insert(id) { choose(indexOfEntries[id]); }
function insertItem() { clearTimeout(timeId); var own = String(refId.nodeId).indexOf(top.opener.top.site + '.' + top.opener.top.lang) == 0; top.opener.insertLink('page(' + refId.pageId + ')', refId.nodeId, refId.type, refId.title, own ? '_self' : '_blank', 'pages'); }
)JS";

// Folders here can only be opened and closed, by icon or by title. An item whose ext is "folder"
// is drawn without links, so it can be neither previewed nor inserted. The address of a picture is
// fileUrl, fldId and filename joined as they stand, so fldId has to bring its own separators. A
// total of 0 shows no number behind the title.
constexpr const char* kPictures = R"JS(
function Folder(root, title, total) { this.root = root; this.title = title; this.total = total; folderFields(this); }
function Item(reference, title, fldId, filename, width, height, size, ext) { this.reference = reference; this.title = title; this.fldId = fldId; this.filename = filename; this.width = width; this.height = height; this.size = size; this.ext = ext; this.image = 'tv_icon_' + ext + '.gif'; itemFields(this); }
function gFld(root, title, total) { folder = new Folder(root, title, total); return folder; }
function gLnk(reference, title, fldId, filename, width, height, size, ext) { linkItem = new Item(reference, title, fldId, filename, width, height, size, ext); return linkItem; }
function openIcon(f) { return f.root ? 'tv_icon_siteOpen.gif' : 'tv_icon_foldOpen.gif'; }
function closedIcon(f) { return f.root ? 'tv_icon_siteClsd.gif' : 'tv_icon_foldClsd.gif'; }
function totalOf(f) { return f.total != 0 ? ' <span class="total">(' + h(f.total) + ')</span>' : ''; }
function folderIcon(f) { return link('clickOnNode(' + f.id + ')', 'folder', '', iconImage('folderIcon' + f.id, openIcon(f))); }
function folderTitle(f) { return link('clickOnNode(' + f.id + ')', 'folder', '', f.title) + totalOf(f); }
function itemIcon(i) { var img = iconImage('itemIcon' + i.id, i.image); if (i.ext == 'folder') return '<span style="cursor:default">' + img + '</span>'; return link('preview(' + i.id + ')', '', previewTip, img); }
function itemTitle(i) { if (i.ext == 'folder') return '<span class="item" style="cursor:default">' + i.title + '</span>'; return link('insert(' + i.id + ')', '', ' ' + h(i.filename) + ' - ' + h(i.width) + ' x ' + h(i.height) + ' - ' + i.size, i.title); }
function previewUrl(n) { return fileUrl + n.fldId + n.filename; }
function insert(id) { choose(indexOfEntries[id]); }
function insertItem() { clearTimeout(timeId); top.opener.insertImage(fileUrl + refId.fldId + refId.filename, refId.title, refId.width, refId.height); }
)JS";

// Folders can be inserted too, but only when the surrounding window sets insertDocumentFolders.
// Without it clickInsert toggles the folder and insert then returns at once; with it the folder is
// chosen and its folderDir goes to the opener. dir drops the first character of the node name and
// cuts the rest into threes, so "F001002" becomes "001/002" and the root's empty name stays empty.
// Files are passed on as "file(...)" around fldId and filename.
constexpr const char* kDocuments = R"JS(
function Folder(root, node, title, total) { this.root = root; this.folderDir = dir(node); this.title = title; this.total = total; this.ext = 'folder'; folderFields(this); }
function Item(reference, node, title, fldId, filename, size, ext) { this.reference = reference; this.folderDir = dir(node); this.title = title; this.fldId = fldId; this.filename = filename; this.size = size; this.ext = ext; this.image = 'tv_icon_' + ext + '.gif'; itemFields(this); }
function gFld(root, node, title, total) { folder = new Folder(root, node, title, total); return folder; }
function gLnk(reference, node, title, fldId, filename, size, ext) { linkItem = new Item(reference, node, title, fldId, filename, size, ext); return linkItem; }
function openIcon(f) { return f.root ? 'tv_icon_siteOpen.gif' : 'tv_icon_foldOpen.gif'; }
function closedIcon(f) { return f.root ? 'tv_icon_siteClsd.gif' : 'tv_icon_foldClsd.gif'; }
function totalOf(f) { return f.total != 0 ? ' <span class="total">(' + h(f.total) + ')</span>' : ''; }
function folderIcon(f) { return link('clickOnNode(' + f.id + ')', 'folder', h(f.folderDir), iconImage('folderIcon' + f.id, openIcon(f))); }
function folderTitle(f) { return link('clickInsert(' + f.id + ')', 'folder', '', f.title) + totalOf(f); }
function itemIcon(i) { if (i.ext == 'folder') return iconImage('itemIcon' + i.id, i.image, h(i.folderDir)); return link('preview(' + i.id + ')', '', previewTip, iconImage('itemIcon' + i.id, i.image)); }
function itemTitle(i) { if (i.ext == 'folder') return link('insert(' + i.id + ',\'folder\')', 'folder', '', i.title); return link('insert(' + i.id + ',indexOfEntries[' + i.id + '].ext)', '', ' ' + h(i.filename) + ' - ' + i.size, i.title); }
function previewUrl(n) { return fileUrl + n.fldId + n.filename; }
function insert(id, ext) { if (!top.insertDocumentFolders && ext == 'folder') return; choose(indexOfEntries[id]); }
function clickInsert(id) { if (!top.insertDocumentFolders) clickOnNode(id); insert(id, 'folder'); }
function insertItem() { clearTimeout(timeId); if (refId.ext == 'folder') top.opener.insertLink(refId.folderDir, '', 'folder', refId.title, '', 'other'); else top.opener.insertLink('file(' + refId.fldId + refId.filename + ')', '', refId.ext, refId.title, '_blank', 'other'); }
)JS";

// A complete engine with its own copies of the shared functions, so a change to the shared pieces
// does not reach it. Its dir keeps the first character: "001002" becomes "001/002". getFiles sets
// the old folder's icon to closed before the new one's to open; on the first call both are the
// root, and the other order would leave it shown closed. A leaf has isOpen true and no setState,
// so getFiles never tries to open it. row notes the node whose folderId equals activeFolder, and
// after a "delete" or "new" flag that node is loaded last.
constexpr const char* kUpload = R"JS(
var localDir = (top.img && top.img.complete) ? top.localDir : top.imagesURL;
var myWins = new Object; var indexOfEntries = new Array; var nEntries = 0; var doc = document; var refId = 0; var timeId = 0; var currId = 0;
var tvMode = '<!--!tvMode!-->'; var refresh = true; var activeFolder = '<!--!activeFolder!-->'; var activeId = -1; var flag = '<!--!flag!-->'; var folder = 0; var linkItem = 0;
function h(s) { return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'); }
function el(name) { return doc.all ? doc.all[name] : doc.getElementById(name); }
function link(action, cls, tip, body, id) { return '<a' + (id ? ' id="' + id + '"' : '') + ' href="javascript:' + action + '" onclick="this.blur()" onmouseover="window.status=\'\'; return true"' + (cls ? ' class="' + cls + '"' : '') + (tip ? ' title="' + tip + '"' : '') + '>' + body + '</a>'; }
function picture(name, src) { return '<img' + (name ? ' id="' + name + '" name="' + name + '"' : '') + ' src="' + localDir + src + '" width="20" height="18" border="0">'; }
function dir(folderId) { var s = String(folderId); var parts = new Array; var i = 0; for (i = 0; i < s.length; i += 3) parts[parts.length] = s.substring(i, i + 3); return parts.join('/'); }
function Folder(root, title, folderId, total) { this.type = 'folder'; this.root = root; this.title = title; this.folderId = folderId; this.folderDir = dir(folderId); this.total = total; this.id = -1; this.navObj = 0; this.nodeImg = 0; this.isLastNode = 0; this.isOpen = true; this.children = new Array; this.nChildren = 0; this.initialize = initializeFolder; this.setState = setStateFolder; this.addChild = addChild; this.createIndex = createEntryIndex; this.hide = hideFolder; this.display = display; this.renderOb = drawFolder; this.subEntries = folderSubEntries; }
function Item(title, folderId, total) { this.type = 'item'; this.root = false; this.title = title; this.folderId = folderId; this.folderDir = dir(folderId); this.total = total; this.id = -1; this.navObj = 0; this.isOpen = true; this.initialize = initializeItem; this.createIndex = createEntryIndex; this.hide = hideItem; this.display = display; this.renderOb = drawItem; }
function gFld(root, title, folderId, total) { folder = new Folder(root, title, folderId, total); return folder; }
function gLnk(title, folderId, total) { linkItem = new Item(title, folderId, total); return linkItem; }
function fld(parentFolder, childFolder) { parentFolder.addChild(childFolder); return childFolder; }
function item(parentFolder, document) { parentFolder.addChild(document); }
function addChild(childNode) { this.children[this.nChildren] = childNode; this.nChildren++; return childNode; }
function createEntryIndex() { this.id = nEntries; indexOfEntries[nEntries] = this; nEntries++; }
function initializeFolder(level, lastNode, leftSide) { var i = 0; var nc = this.nChildren; this.createIndex(); if (level == 0) { this.renderOb(''); } else { this.renderOb(leftSide + link('clickOnNode(' + this.id + ')', 'folder', '', picture('nodeIcon' + this.id, lastNode ? 'tv_minusdotsb.gif' : 'tv_minusdots.gif'))); leftSide += picture('', lastNode ? 'spacer.gif' : 'tv_dotsl.gif'); this.isLastNode = lastNode ? 1 : 0; } for (i = 0; i < nc; i++) this.children[i].initialize(level + 1, i == nc - 1 ? 1 : 0, leftSide); }
function initializeItem(level, lastNode, leftSide) { this.createIndex(); if (level == 0) this.renderOb(''); else this.renderOb(leftSide + picture('', lastNode ? 'tv_dotsb.gif' : 'tv_dots.gif')); }
function row(kind, node, leftSide) { doc.write('<table id="' + kind + node.id + '" style="position:block;" border=0 cellspacing=0 cellpadding=0><tr><td nowrap>' + leftSide + link('getFiles(' + node.id + ')', '', h(node.folderDir), '<img id="icon' + node.id + '" name="icon' + node.id + '" src="' + localDir + (node.root ? 'tv_icon_siteOpen.gif' : 'tv_icon_foldClsd.gif') + '" border="0">') + '</td><td valign="bottom" width="100%" nowrap>' + link('getFiles(' + node.id + ')', '', '', node.title, 'A' + h(node.folderId)) + (node.total != 0 ? '<span class="total"> (' + h(node.total) + ')</span>' : '') + '</td></tr></table>'); node.navObj = el(kind + node.id); if (node.folderId == activeFolder) activeId = node.id; }
function drawFolder(leftSide) { row('folder', this, leftSide); this.nodeImg = el('nodeIcon' + this.id); }
function drawItem(leftSide) { row('item', this, leftSide); }
function setStateFolder(isOpen) { if (isOpen == this.isOpen) return; this.isOpen = isOpen; propagateChangesInState(this); }
function propagateChangesInState(folder) { var i = 0; if (folder.nodeImg) folder.nodeImg.src = localDir + (folder.isOpen ? (folder.isLastNode ? 'tv_minusdotsb.gif' : 'tv_minusdots.gif') : (folder.isLastNode ? 'tv_plusdotsb.gif' : 'tv_plusdots.gif')); for (i = 0; i < folder.nChildren; i++) { if (folder.isOpen) folder.children[i].display(); else folder.children[i].hide(); } }
function hideFolder() { if (this.navObj.style.display == 'none') return; this.navObj.style.display = 'none'; this.setState(false); }
function hideItem() { this.navObj.style.display = 'none'; }
function display() { this.navObj.style.display = 'block'; }
function folderSubEntries() { var i = 0; var n = this.nChildren; for (i = 0; i < this.nChildren; i++) if (this.children[i].subEntries) n += this.children[i].subEntries(); return n; }
function clickOnNode(folderId) { var f = indexOfEntries[folderId]; if (f.setState) f.setState(!f.isOpen); }
function getFiles(itemId) { var clicked = indexOfEntries[itemId]; var current = indexOfEntries[currId]; var a = 0; if (!clicked.isOpen) clickOnNode(itemId); if (itemId != currId || refresh) { el('icon' + current.id).src = localDir + (current.root ? 'tv_icon_siteClsd.gif' : 'tv_icon_foldClsd.gif'); el('icon' + clicked.id).src = localDir + (clicked.root ? 'tv_icon_siteOpen.gif' : 'tv_icon_foldOpen.gif'); current.navObj.style.backgroundColor = '#ffffff'; clicked.navObj.style.backgroundColor = '#ffffff'; } a = el('A' + clicked.folderId); top.content.loadFiles(clicked.folderId, a ? (a.innerText || a.textContent) : ''); currId = itemId; refresh = false; }
function initializeDocument() { var start = 0; Froot.initialize(0, 1, ''); Froot.display(); clickOnNode(0); <!--!clickStr!--> clickOnNode(0); start = window['F' + '<!--!parent!-->']; getFiles(start && start.id >= 0 ? start.id : 0); if ((flag == 'delete' || flag == 'new') && activeId != -1) getFiles(activeId); }
Froot = gFld(true, '<!--!siteName!-->', '', '<!--!bigTotal!-->');
)JS";

// One block for folders with children and one for leaves, joined without a line break. fld returns
// the new folder, so its variable can serve as the parent of later blocks; item returns nothing,
// so a leaf's variable stays undefined. A parent's block must therefore come before those of its
// children. The argument order is that of gFld and gLnk in the upload engine, which differs from
// the explorer kinds.
constexpr const char* kUploadBlocks =
    "<!--!folder_start!--><!--!node!--> = fld(<!--!parent!-->, gFld(false, '<!--!title!-->', '<!--!folderId!-->', '<!--!total!-->'));<!--!folder_end!-->"
    "<!--!item_start!--><!--!node!--> = item(<!--!parent!-->, gLnk('<!--!title!-->', '<!--!folderId!-->', '<!--!total!-->'));<!--!item_end!-->";

// The strings in which one explorer tree kind differs from the others. The members point at string
// literals, so nothing here is owned or freed. The root, folder and item calls must match the gFld
// and gLnk parameters of the engine in the same variant, since script does not complain about a
// missing or shifted argument.
struct TreeVariant {
    // Holds line breaks and goes through oneLine; the other strings are written to the page
    // unchanged and must already be a single line.
    const char* engine;
    // Variables that only this kind's functions read, such as mode for the pages' preview address
    // or fileUrl for pictures and documents.
    const char* globals;
    // Assigns Froot, the node that initializeDocument starts from and under which the others hang.
    const char* root;
    const char* folder;
    const char* item;
    bool system;  // the pages tree's system branch styles
    // Adds the style for the number of entries that totalOf writes behind a folder title.
    bool totals;
};

// The variants are built once and live until the program ends, so the returned reference may be
// kept. A kind that is neither Pages nor Pictures gets the documents variant, so a new TreeKind
// needs its own case here.
const TreeVariant& variantOf(TreeKind kind) {
    // The root passes true for isWebsite, which is tested first when its icon and title are drawn;
    // that is why it can leave out the type and needs no pageId or nodeId. The icon words are
    // parts of file names: "siteOpen" becomes tv_icon_siteOpen.gif.
    static const TreeVariant pages{
        kPages, " var mode = '<!--!vorpix_mode!-->';",
        " Froot = gFld(true,'','','Websites','siteOpen','siteClsd');",
        "<!--!folder_start!--><!--!node!--> = fld(<!--!parent!-->,gFld(<!--!isWebsite!-->,'<!--!pageId!-->','<!--!nodeId!-->','<!--!title!-->','<!--!iconOpen!-->','<!--!iconClsd!-->','<!--!type!-->'));<!--!folder_end!-->",
        "<!--!item_start!--><!--!node!--> = item(<!--!parent!-->,gLnk('<!--!pageId!-->','<!--!nodeId!-->','<!--!title!-->','<!--!icon!-->','<!--!type!-->'));<!--!item_end!-->",
        true, false};
    // A folder needs just a title and a total, because picture folders are never inserted and so
    // carry no path.
    static const TreeVariant pictures{
        kPictures, " var fileUrl = '<!--!vorpix_url!-->';", " Froot = gFld(true,'<!--!siteName!-->','<!--!bigTotal!-->');",
        "<!--!folder_start!--><!--!node!--> = fld(<!--!parent!-->,gFld(false,'<!--!title!-->','<!--!total!-->'));<!--!folder_end!-->",
        "<!--!item_start!--><!--!node!--> = item(<!--!parent!-->,gLnk('<!--!reference!-->','<!--!title!-->','<!--!fldId!-->','<!--!filename!-->','<!--!width!-->','<!--!height!-->','<!--!size!-->','<!--!ext!-->'));<!--!item_end!-->",
        false, true};
    // The node tag appears twice in each block: as the variable assigned and, in quotes, as the
    // text from which dir derives the folder path. Variable names therefore need one leading
    // character followed by the path in groups of three.
    static const TreeVariant documents{
        kDocuments, " var fileUrl = '<!--!vorpix_url!-->';", " Froot = gFld(true,'','<!--!siteName!-->','<!--!bigTotal!-->');",
        "<!--!folder_start!--><!--!node!--> = fld(<!--!parent!-->,gFld(false,'<!--!node!-->','<!--!title!-->','<!--!total!-->'));<!--!folder_end!-->",
        "<!--!item_start!--><!--!node!--> = item(<!--!parent!-->,gLnk('<!--!reference!-->','<!--!node!-->','<!--!title!-->','<!--!fldId!-->','<!--!filename!-->','<!--!size!-->','<!--!ext!-->'));<!--!item_end!-->",
        false, true};
    return kind == TreeKind::Pages ? pages : kind == TreeKind::Pictures ? pictures : documents;
}

// Writes only the rules the kind uses: the grey system rules for pages, the total rule for
// pictures and documents. The class names are those the engines put on their links and spans, so
// both have to change together.
std::string styles(const TreeVariant& v) {
    std::vector<std::string> rules = {".item {color:#000000; font-family:Verdana,Arial; font-size:11px}"};
    if (v.totals) rules.push_back(".total {font-size:9px; font-family:Verdana,Arial,Helvetica; color:#aaaaaa}");
    rules.push_back("A {text-decoration:none; color:#000000; font-family:Verdana,Arial; font-size:11px}");
    rules.push_back("A:hover {color:#fc5a5a}");
    if (v.system) {
        rules.push_back(".systemitem {color:#999999; font-family:Verdana,Arial; font-size:11px}");
        rules.push_back("A.system {text-decoration:none; color:#999999; font-family:Verdana,Arial; font-size:11px}");
        rules.push_back("A.system:hover {color:#fc5a5a}");
    }
    rules.push_back("A.folder {text-decoration:none; color:#000000; font-family:Verdana,Arial; font-size:11px; cursor:default}");
    rules.push_back("A.folder:hover {color:#fc5a5a; cursor:default}");
    if (v.system) {
        rules.push_back("A.systemfolder {text-decoration:none; color:#999999; font-family:Verdana,Arial; font-size:11px; cursor:default}");
        rules.push_back("A.systemfolder:hover {color:#fc5a5a; cursor:default}");
    }
    // The comment marks inside the style element hide the rules from browsers that do not know the
    // element; style sheets ignore them.
    std::string out = "<style><!--";
    for (const auto& rule : rules) out += kCrLf + rule;
    return out + kCrLf + "--></style>";
}

// For a value between double quotes in an attribute. The apostrophe is left alone, so the result
// does not fit an attribute quoted with apostrophes.
std::string htmlAttribute(std::string_view text) {
    // The innermost call runs first, so "&" is replaced before the others bring in new ones. In
    // another order a double quote would become "&quot;" and then "&amp;quot;".
    return vb::Replace(vb::Replace(vb::Replace(vb::Replace(text, "&", "&amp;"), "\"", "&quot;"), "<", "&lt;"), ">", "&gt;");
}

}  // namespace

// " Images " gives Pictures. The documents tree is asked for as "other"; the word "documents"
// itself gives nothing.
std::optional<TreeKind> treeKindOf(std::string_view tvMode) {
    const std::string mode = vb::LCase(vb::Trim(tvMode));
    if (mode == "pages") return TreeKind::Pages;
    if (mode == "pictures" || mode == "images") return TreeKind::Pictures;
    if (mode == "other") return TreeKind::Documents;
    return std::nullopt;
}

// Works on the output of jsEncode byte by byte, so UTF-8 text passes through unchanged apart from
// the two separators. For example "a<b" becomes "a\x3Cb", which the script reads back as "a<b".
std::string scriptString(std::string_view text) {
    // jsEncode has to come first: run afterwards, it would double the backslashes of the escapes
    // added below, and the tree would show "\x3C" as text.
    std::string encoded = jsEncode(text), out;
    // The two line separators, U+2028 and U+2029, take three bytes each in UTF-8. Their branches
    // add 2 to the index and the loop adds 1, so the whole character is skipped. Near the end of
    // the text compare looks only at the bytes that are left, so it does not read past them.
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '<') out += "\\x3C";
        else if (c == '>') out += "\\x3E";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (encoded.compare(i, 3, "\xE2\x80\xA8") == 0) out += "\\u2028", i += 2;
        else if (encoded.compare(i, 3, "\xE2\x80\xA9") == 0) out += "\\u2029", i += 2;
        else out += c;
    }
    return out;
}

// The text must already be HTML-encoded, since the engines write titles into the page without
// escaping them again: "A &amp; B" becomes "A&nbsp;&amp;&nbsp;B". Every blank is replaced, so a
// tag with attributes inside the title would be broken up.
std::string treeTitle(std::string_view htmlText) { return scriptString(vb::Replace(htmlText, " ", "&nbsp;")); }

// The order of the parts matters: functions first, then the variables, the root, the blocks and
// last the call in the body that draws the tree. The result is still a template; its tags and
// blocks have to be filled before a browser can run it.
std::string explorerTreePage(TreeKind kind, std::string_view charset, std::string_view previewTipHtml) {
    const TreeVariant& v = variantOf(kind);
    std::string page = "<html><head><meta http-equiv=\"pragma\" content=\"no-cache\">"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                       htmlAttribute(charset) + "\"><title></title><script language=\"JavaScript\">";
    // Taken from the surrounding window, so the page finds its icons only inside a frame whose top
    // window sets localDir.
    page += "localDir = top.localDir;";
    // The shared pieces must come second, because they end inside the still open body of
    // initializeDocument.
    page += " " + oneLine(v.engine) + " " + oneLine(kCommon);
    // Closes initializeDocument. For pages the clickStr tag comes before the brace, so its clicks
    // run after the whole tree is drawn and the two clicks on the root have closed every folder
    // and reopened the root alone.
    page += kind == TreeKind::Pages ? " <!--!clickStr!-->; }" : " }";
    // refId starts as null so that the first chosen node always differs from it: choose then
    // empties the preview and inserts after a short delay, while choosing the same node again
    // inserts at once.
    page += " var indexOfEntries = new Array; var nEntries = 0; var doc = document; var refId = null; var timeId = 0;";
    page += v.globals;
    // These resets must stand before the root and the blocks, since gFld and gLnk assign folder
    // and linkItem and the root line assigns Froot; placed later, they would wipe out the tree.
    // The tip is encoded for the script string only and ends up in a title attribute, which is why
    // it has to be HTML text already.
    page += " var folder = 0; var linkItem = 0; var previewTip = '" + scriptString(previewTipHtml) + "'; var Froot = 0;";
    page += v.root;
    page += " ";
    // Follows the root because top-level folders name it as their parent.
    page += v.folder;
    page += " ";
    page += v.item;
    page += "</script>" + styles(v) + "</head>";
    // The drawing is started from within the body because the rows are made with document writes,
    // which add to the page only while it is still loading; a call after that would replace the
    // page.
    page += "<body bgcolor=\"#ffffff\" topmargin=\"5\" leftmargin=\"5\" oncontextmenu=\"return false\">"
            "<script language=\"JavaScript\">initializeDocument();</script></body></html>";
    return page;
}

// The blocks come last since the engine text ends by creating Froot, below which they attach. The
// text brings no script element of its own and does not call initializeDocument, so both are left
// to the page that takes it in.
std::string uploadTreeEngine() { return oneLine(kUpload) + " " + kUploadBlocks; }

}  // namespace vorpix::files
