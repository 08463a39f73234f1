-- seed.sql - the rows of the shared test installation, in the common SQL of both engines.
--
-- One site (01) in one content language (en): a three-level page tree with a folder, an
-- application page and a system branch, published in part; three administrators; two interface
-- languages with a few texts; the design registry; a dynamic menu and a newsflash with message-board
-- items; some hits. Tests load it into a fresh database and change what their case needs.

set identity_insert VORPIX_SITES on;
insert into VORPIX_SITES (site_id, site, name, description, lock) values (1, '01', N'Test site', N'', '');
set identity_insert VORPIX_SITES off;

insert into VORPIX_CHARSETS (charset_id, charset_name, charset_label, charset_codepage) values
  (1, 'Unicode (UTF-8)', 'utf-8', 65001),
  (2, 'Western European (Windows)', 'windows-1252', 1252);

set identity_insert VORPIX_LANGUAGES on;
insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values (1, 'en', N'English', 1, '');
set identity_insert VORPIX_LANGUAGES off;

insert into VORPIX_SITES_LANGUAGES (site, lang, title, lock) values ('01', 'en', N'Test website', '');

insert into VORPIX_INTERFACE_LANGUAGES (id, lang_id, lang_name, lang_enabled, lang_default, lock) values
  (1, 'en', N'English', 1, 1, ''),
  (3, 'de', N'Deutsch', 1, 0, '');

-- Interface texts: English in lang_vocab1, German in lang_vocab3 (January left empty on purpose).
insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1, lang_vocab3) values
  (1, 2582, N'unknown login', N'unbekannte Anmeldung'),
  (2, 2597, N' no title ', N''),
  (3, 2801, N'January', N''),
  (4, 2802, N'February', N'Februar'),
  (5, 2803, N'March', N'März'),
  (6, 2804, N'April', N'April'),
  (7, 2805, N'May', N'Mai'),
  (8, 2806, N'June', N'Juni'),
  (9, 2807, N'July', N'Juli'),
  (10, 2808, N'August', N'August'),
  (11, 2809, N'September', N'September'),
  (12, 2810, N'October', N'Oktober'),
  (13, 2811, N'November', N'November'),
  (14, 2812, N'December', N'Dezember'),
  (15, 2821, N'Jan', N'Jan'),
  (16, 2822, N'Feb', N'Feb'),
  (17, 2823, N'Mar', N'Mrz'),
  (18, 2824, N'Apr', N'Apr'),
  (19, 2825, N'May', N'Mai'),
  (20, 2826, N'Jun', N'Jun'),
  (21, 2827, N'Jul', N'Jul'),
  (22, 2828, N'Aug', N'Aug'),
  (23, 2829, N'Sep', N'Sep'),
  (24, 2830, N'Oct', N'Okt'),
  (25, 2831, N'Nov', N'Nov'),
  (26, 2832, N'Dec', N'Dez');

-- Administrators (passwords are digests; nobody is logged in).
set identity_insert VORPIX_LOGINS on;
insert into VORPIX_LOGINS (loginId, username, password, Name, job, email, Heraldon, validFrom, validTo,
                           sessionId, ipAddress, time, currentSite, siteLock, lock) values
  (1, N'sa', N'', N'System Administrator', N'', N'sa@example.com', 0, '', '', '', '', '', '', '', ''),
  (2, N'ann', N'', N'Ann Editor', N'Webmaster', N'ann@example.com', 0, '', '', '', '', '', '', '', ''),
  (3, N'bob', N'', N'Bob Author', N'Author', N'bob@example.com', 0, '', '', '', '', '', '', '', '');
set identity_insert VORPIX_LOGINS off;

set identity_insert VORPIX_ROLES on;
insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values
  (1, N'Webmasters', N'Everything', ''),
  (2, N'Editors', N'Pages', '');
set identity_insert VORPIX_ROLES off;
insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (1, 2), (2, 3);

-- Administration functions: 10 the configuration (global, view and edit), 11 sites (per site,
-- view only), 12 menus (per website), 13 languages (global, edit only).
insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, advEdit, advAudit) values
  (10, 0, '01', 3001, '', 'config.asp', 1, 1, 0),
  (11, 1, '02', 3002, '', 'sites.asp', 1, 0, 0),
  (12, 2, '03', 3003, '', 'menus.asp', 1, 1, 0),
  (13, 0, '04', 3004, '', 'languages.asp', 0, 1, 1);
insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values
  (10, 1, '', '', 1, 1),
  (12, 2, '01', 'en', 1, 0),
  (11, 2, '02', '', 1, 0);

set identity_insert VORPIX_USERGROUPS on;
insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values
  (0, N'inherited', N'', -1, -1, ''),
  (1, N'everybody', N'', -1, -1, ''),
  (2, N'Staff', N'Our staff', -1, -1, ''),
  (3, N'Board', N'The board', -1, -1, '');
set identity_insert VORPIX_USERGROUPS off;

-- Site-wide settings (login 0) and the defaults of new logins (login 1).
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values
  ('vorpix_extranet', N'1', 'B', 0),
  ('vorpix_email_from', N' webmaster@example.com ', 'C', 0),
  ('vorpix_editor_width', N'500', 'N', 0),
  ('vorpix_editor_height', N'150', 'N', 0),
  ('vorpix_Heraldon', N'1', 'N', 0),
  ('vorpix_interface_language', N'en', 'C', 1);

-- The design registry and an application.
set identity_insert VORPIX_TEMPLATES on;
insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, tpl_description, tpl_filename, tpl_system, lock) values
  (1, '01', 'en', N'Page', N'Standard page', N' page.html ', 0, ''),
  (2, '01', 'en', N'Detail', N'Shop detail', N'detail.html', 0, ''),
  (3, '01', 'en', N'Menu', N'Dynamic menu', N'menu.html', 1, ''),
  (4, '01', 'en', N'News', N'Newsflash', N'newsflash.html', 1, '');
set identity_insert VORPIX_TEMPLATES off;
set identity_insert VORPIX_STYLESHEETS on;
insert into VORPIX_STYLESHEETS (ss_id, ss_site, ss_lang, ss_name, ss_description, ss_filename, lock) values
  (1, '01', 'en', N'Site', N'Site style', N'site.css', '');
set identity_insert VORPIX_STYLESHEETS off;
set identity_insert VORPIX_BASETEMPLATES on;
insert into VORPIX_BASETEMPLATES (btpl_id, btpl_site, btpl_lang, btpl_name, btpl_description, btpl_filename, lock) values
  (1, '01', 'en', N'Base', N'Frame of every page', N'base.html', '');
set identity_insert VORPIX_BASETEMPLATES off;
set identity_insert VORPIX_APPLICATIONS on;
insert into VORPIX_APPLICATIONS (app_id, app_name, app_description, app_href_public, app_href_admin, app_href_publish,
                                 app_system, lock) values
  (1, N'Shop', N'The widget shop', N'app/shop.asp', N'app/shopAdmin.asp?view=list', N'', 0, '');
set identity_insert VORPIX_APPLICATIONS off;

-- The page tree of website 01.en (design copy):
--   1 01.en           Home (root: base template 1, template 1, style sheet 1)
--   2 01.en.01        About              navigation A
--   3 01.en.01.01     Team               navigation A, checked out by Bob
--   4 01.en.01.02     History            navigation M, no template, never published
--   5 01.en.02        Products (folder)
--   6 01.en.02.01     Widget             off line since 2000
--   7 01.en.03        Shop (application page, sub-pages in the system folder 9)
--   8 01.en.99        System (folder)
--   9 01.en.99.01     Shop templates (folder)
--  10 01.en.99.01.01  Detail             template 2
--  11 01.en.99.01.02  Summary            template inherited
set identity_insert VORPIX_PAGES_DESIGN on;
insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template,
    stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up,
    onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, editor, lockedBy, deletedBy,
    approvedBy, breadcrumb, dynMenu, loginPage, Heraldon) values
  (1, '01', 'en', '01.en', '', 1, 'P', N'Home', 1, 1, 1, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 1, -1, 0),
  (2, '01', 'en', '01.en.01', '01.en', 1, 'P', N'About', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', 'M', 0, 0, 1, 2, null, null, 2, 0, 1, -1, 0),
  (3, '01', 'en', '01.en.01.01', '01.en.01', 1, 'P', N'Team', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', 'P', 1, 0, 0, 3, 3, null, null, 0, 1, 4, 0),
  (4, '01', 'en', '01.en.01.02', '01.en.01', 2, 'P', N'History', 0, -1, 0, -1, '', '', -1, 'M', 3, -1, 2, '', '', 'N', 0, 0, 0, 2, null, null, null, 0, 1, -1, 0),
  (5, '01', 'en', '01.en.02', '01.en', 2, 'F', N'Products', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 1, 1, -1, 0),
  (6, '01', 'en', '01.en.02.01', '01.en.02', 1, 'P', N'Widget', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '20000101', 'P', 0, 0, 0, 2, null, null, null, 0, 1, -1, 0),
  (7, '01', 'en', '01.en.03', '01.en', 3, 'A', N'Shop', 0, 0, 0, 1, 'a=1,b=2', 'mode=edit', 9, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 1, -1, 0),
  (8, '01', 'en', '01.en.99', '01.en', 99, 'F', N'System', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 0, -1, 0),
  (9, '01', 'en', '01.en.99.01', '01.en.99', 1, 'F', N'Shop templates', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 0, -1, 0),
  (10, '01', 'en', '01.en.99.01.01', '01.en.99.01', 1, 'P', N'Detail', 0, 2, 0, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 0, -1, 0),
  (11, '01', 'en', '01.en.99.01.02', '01.en.99.01', 2, 'P', N'Summary', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, '', '', 'P', 0, 0, 0, 2, null, null, null, 0, 0, -1, 0);
set identity_insert VORPIX_PAGES_DESIGN off;

-- The live copy: History (4) was never published; About has another live title, Team the same
-- title in capitals.
insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template,
    stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up,
    online, onlineFrom, onlineTo, author, publisher, breadcrumb, dynMenu, loginPage) values
  (1, '01', 'en', '01.en', '', 1, 'P', N'Home', 1, 1, 1, -1, '', '', -1, '', -1, -1, -1, 1, '', '', 2, 2, 0, 1, -1),
  (2, '01', 'en', '01.en.01', '01.en', 1, 'P', N'About us', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, 1, '', '', 2, 2, 0, 1, -1),
  (3, '01', 'en', '01.en.01.01', '01.en.01', 1, 'P', N'TEAM', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, 1, '', '', 3, 2, 0, 1, 4),
  (5, '01', 'en', '01.en.02', '01.en', 2, 'F', N'Products', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, 1, '', '', 2, 2, 1, 1, -1),
  (6, '01', 'en', '01.en.02.01', '01.en.02', 1, 'P', N'Widget', 0, 0, 0, -1, '', '', -1, 'A', -1, -1, -1, 1, '', '20000101', 2, 2, 0, 1, -1),
  (7, '01', 'en', '01.en.03', '01.en', 3, 'A', N'Shop', 0, 0, 0, 1, 'a=1,b=2', 'mode=edit', 9, '', -1, -1, -1, 1, '', '', 2, 2, 0, 1, -1),
  (8, '01', 'en', '01.en.99', '01.en', 99, 'F', N'System', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, 0, '', '', 2, 2, 0, 0, -1),
  (9, '01', 'en', '01.en.99.01', '01.en.99', 1, 'F', N'Shop templates', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, 0, '', '', 2, 2, 0, 0, -1),
  (10, '01', 'en', '01.en.99.01.01', '01.en.99.01', 1, 'P', N'Detail', 0, 2, 0, -1, '', '', -1, '', -1, -1, -1, 0, '', '', 2, 2, 0, 0, -1),
  (11, '01', 'en', '01.en.99.01.02', '01.en.99.01', 2, 'P', N'Summary', 0, 0, 0, -1, '', '', -1, '', -1, -1, -1, 0, '', '', 2, 2, 0, 0, -1);

-- Visitor groups: the root is open to everybody, Team to Staff and Board, the rest inherits.
insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values
  (1, 1), (2, 0), (3, 2), (3, 3), (5, 0), (6, 0), (7, 1);
insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values
  (1, 1), (2, 0), (3, 2), (3, 3), (5, 0), (6, 0), (7, 1);

-- Hits of About (two months, a Saturday among them), of the Products folder and of Widget.
insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) values
  ('01', 'en', '01.en.01', '20240301', 2024, 3, 1, 4, 2),
  ('01', 'en', '01.en.01', '20240302', 2024, 3, 2, 2, 1),
  ('01', 'en', '01.en.01', '20240215', 2024, 2, 15, 8, 5),
  ('01', 'en', '01.en.01', '20240216', 2024, 2, 16, 0, 0),
  ('01', 'en', '01.en.02', '20240301', 2024, 3, 1, 1, 1),
  ('01', 'en', '01.en.02.01', '20240301', 2024, 3, 1, 5, 3);

-- A dynamic menu on the root, two levels deep, every entry on the path marked.
insert into VORPIX_DYNMENU_DESIGN (site, lang, pageId, minLevels, maxLevels, templateId, display, deleted, modified, extranet) values
  ('01', 'en', 1, 1, 2, 3, 1, 0, 0, 1);
insert into VORPIX_DYNMENU_LIVE (site, lang, pageId, minLevels, maxLevels, templateId, display, deleted, modified, extranet) values
  ('01', 'en', 1, 1, 2, 3, 1, 0, 0, 1);

-- Newsflash 1 of website 01.en: all online items of the category "News", newest first.
set identity_insert VORPIX_NEWSFLASH_DESIGN on;
insert into VORPIX_NEWSFLASH_DESIGN (nf_id, id, title, site, lang, itemOrder, itemLength, numberOfItems, mode, templateId,
    imageAlignment, imageWidth, imageHeight, deleted, modified) values
  (1, 1, N'News', '01', 'en', 1, 20, 3, 'A', 4, 4, 0, 0, 0, 0);
set identity_insert VORPIX_NEWSFLASH_DESIGN off;
insert into VORPIX_NEWSFLASH_LIVE (nf_id, id, title, site, lang, itemOrder, itemLength, numberOfItems, mode, templateId,
    imageAlignment, imageWidth, imageHeight, deleted, modified) values
  (1, 1, N'News', '01', 'en', 1, 20, 3, 'A', 4, 4, 0, 0, 0, 0);
insert into VORPIX_NEWSFLASH_CATEGORIES_DESIGN (nf_Id, msgB_id) values (1, 1);
insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_id) values (1, 1);

set identity_insert VORPIX_MSGB_CATEGORIES_DESIGN on;
insert into VORPIX_MSGB_CATEGORIES_DESIGN (msgB_id, msgB_site, msgB_lang, msgB_catId, msgB_catTitle, msgB_catDesc,
    msgB_parent, msgB_online, msgB_itemOrder, msgB_archiveAfter, msgB_archiveVisible, msgB_linkText,
    msgB_imageAlignment, msgB_imageWidth, msgB_imageHeight, msgB_newsflash, msgB_modified, msgB_deleted,
    msgB_pageSize, msgB_nfDesc) values
  (1, '01', 'en', '001', N'News', N'', '', 1, 1, 0, 0, N'more', 4, 0, 0, 1, 0, 0, 10, 0);
set identity_insert VORPIX_MSGB_CATEGORIES_DESIGN off;
insert into VORPIX_MSGB_CATEGORIES_LIVE (msgB_id, msgB_site, msgB_lang, msgB_catId, msgB_catTitle, msgB_catDesc,
    msgB_parent, msgB_online, msgB_itemOrder, msgB_archiveAfter, msgB_archiveVisible, msgB_linkText,
    msgB_imageAlignment, msgB_imageWidth, msgB_imageHeight, msgB_newsflash, msgB_pageSize, msgB_nfDesc) values
  (1, '01', 'en', '001', N'News', N'', '', 1, 1, 0, 0, N'more', 4, 0, 0, 1, 10, 0);

-- Items: two current ones, one archived since 2000.
set identity_insert VORPIX_MSGB_ITEMS_DESIGN on;
insert into VORPIX_MSGB_ITEMS_DESIGN (msgB_itemId, msgB_site, msgB_lang, msgB_catId, msgB_id, msgB_itemTitle,
    msgB_itemLink, msgB_itemLinkText, msgB_itemImage, msgB_itemDate, msgB_onlineDate, msgB_archiveDate,
    msgB_itemNewsflash, msgB_itemOnline, msgB_modified, msgB_deleted, msgB_itemDesc) values
  (1, '01', 'en', '001', 1, N'Shop & more', N'7', N'Read more', N'', '20240305', '20000101', '29991231', 1, 1, 0, 0,
   N'The shop is open for everybody who likes widgets.'),
  (2, '01', 'en', '001', 1, N'Old news', N'', N'', N'', '20240201', '20000101', '29991231', 0, 1, 0, 0, N'Short.'),
  (3, '01', 'en', '001', 1, N'Archived', N'', N'', N'', '19991231', '19990101', '20000102', 1, 1, 0, 0, N'Gone.');
set identity_insert VORPIX_MSGB_ITEMS_DESIGN off;
insert into VORPIX_MSGB_ITEMS_LIVE (msgB_itemId, msgB_site, msgB_lang, msgB_catId, msgB_id, msgB_itemTitle,
    msgB_itemLink, msgB_itemLinkText, msgB_itemImage, msgB_itemDate, msgB_onlineDate, msgB_archiveDate,
    msgB_itemNewsflash, msgB_itemOnline, msgB_itemDesc) values
  (1, '01', 'en', '001', 1, N'Shop & more', N'7', N'Read more', N'', '20240305', '20000101', '29991231', 1, 1,
   N'The shop is open for everybody who likes widgets.'),
  (2, '01', 'en', '001', 1, N'Old news', N'', N'', N'', '20240201', '20000101', '29991231', 0, 1, N'Short.'),
  (3, '01', 'en', '001', 1, N'Archived', N'', N'', N'', '19991231', '19990101', '20000102', 1, 1, N'Gone.');
