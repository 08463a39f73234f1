// WordFilter.h - modWordFilter, the Word HTML filter: repairs the live document of the editing
// surface before it is cleaned.
//
// List paragraphs that Word marks with the style property "mso-list:" (levels and list ids read
// as single digits) become OL and UL lists with LI items, inserted where the first paragraph of
// each run stood; the size and alternative text of Word pictures are saved on the picture
// elements in the attribute "tempStyleForWordFiltering", so that they survive the later removal
// of style attributes. The markers Word writes around a list paragraph's number for browsers
// without list support ("<![if !supportLists]>", "<![endif]>" and their comment forms) are not
// content: the filter leaves them out, as a browser that evaluates them shows none. Every failure
// is caught; the filter reports nothing.
#pragma once

namespace platform::dom {
class Element;
}

namespace scrivane {

class CDhtmlEdit;

namespace modWordFilter {

// Both passes over the body of the surface's document.
void FilterWordDocument(CDhtmlEdit& surface);
// The list pass, then the picture pass, over one element (the body).
void FilterWordBody(platform::dom::Element& body);
// What is left of Word's list numbers for browsers without list support after the list pass
// (paragraphs whose list comes from their class, such as MsoListBullet): each section from an
// "if" marker naming supportLists through its "endif" on the same level goes with what it holds,
// the bullet or number and its spacing, as the cleaner's Word 2000 clean-up drops such sections;
// then, as that clean-up does, each run of paragraphs of Word's bullet style (class exactly
// "MsoListBullet", blank text between them aside) becomes one UL whose LI items hold their content.
void DropListNumberSections(platform::dom::Element& body);

}  // namespace modWordFilter
}  // namespace scrivane
