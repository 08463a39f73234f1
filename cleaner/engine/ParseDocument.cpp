// ParseDocument.cpp - the document-level parse: html, head, title, scripts, body, framesets, XML.
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Doctype.h"
#include "cleaner/engine/ParserInternal.h"

namespace scrivane::cleaner {

using namespace parse;

// Gathers what stands before the first element (comments and the like, and one doctype) under the
// root, then gives the rest to a single html element. A second doctype and stray end tags are
// discarded.
DocNode* BuildDocumentTree(LexerState& lexer) {
    DocNode* root = CreateNode(lexer.store);
    root->kind = NodeKind::Root;
    DocNode* node;
    while ((node = NextToken(lexer, ContentModeSkipSpace)) != nullptr) {
        if (AppendSpecialNode(root, node)) continue;
        if (node->kind == NodeKind::DocType) {
            if (!FindDoctypeNode(root)) InsertAtEnd(root, node);
            else DiscardUnexpected(lexer, root, node);
            continue;
        }
        if (IsEnd(node)) {
            DiscardUnexpected(lexer, root, node);
            continue;
        }
        break;
    }
    // Input without an element or text gives a root that holds at most those leading nodes, with
    // no html element implied.
    if (!node) return root;
    DocNode* html = node;
    if (!(IsStart(node) && Is(node, lexer.T().html))) {
        // The token that is not an html start tag is the first content, so it goes back to be read
        // by the implied element's parser.
        PushBackToken(lexer);
        html = MakeImpliedElement(lexer, "html");
    }
    InsertAtEnd(root, html);
    ParseContent(lexer, html, ContentModeSkipSpace);
    return root;
}

// Takes the head first, then shares the rest between one body and, in a frame document, the
// noframes of the first frameset. Tokens that belong further down are pushed back before the child
// parser runs. The second loop ends at the end of the input, not at </html>.
void ParseHtmlElement(LexerState& lexer, DocNode* html, int) {
    const WellKnownTags& t = lexer.T();
    lexer.opts().inputXml = false;
    // ParseBodyElement counts on from here: 1 once the body's end tag was read, 2 once content
    // after it has been reported.
    lexer.bodyEndSeen = 0;

    DocNode* head = nullptr;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) break;
        if (IsStart(node) && Is(node, t.head)) {
            head = node;
            break;
        }
        if (IsEndOf(node, t.html)) {
            DiscardUnexpected(lexer, html, node);
            continue;
        }
        if (AppendSpecialNode(html, node)) continue;
        PushBackToken(lexer);
        break;
    }
    // The token that was no head start tag has been pushed back, so the implied head reads it and
    // decides whether it is head content. Either way html has a head child before the second loop
    // starts.
    if (!head) head = MakeImpliedElement(lexer, "head");
    InsertAtEnd(html, head);
    ParseContent(lexer, head, ContentModeSkipSpace);

    DocNode* frameset = nullptr;
    DocNode* noframes = nullptr;
    DocNode* body = nullptr;
    // Returns true when it had to make the element, which the last step of the loop uses to choose
    // its warning. It inserts into frameset, so that must be set before the call.
    auto ensureNoframes = [&](bool reportInserted) {
        if (noframes) return false;
        noframes = MakeImpliedElement(lexer, "noframes");
        InsertAtEnd(frameset, noframes);
        if (reportInserted) Warn(lexer, html, noframes, TagMessage::ImplicitInserted);
        return true;
    };
    // Content goes into the body; once the body has been parsed, a frameset after it is still
    // taken in (the rest of the document is never dropped).
    auto parseBody = [&](DocNode* b) {
        // The argument counts for the first call alone; later calls pass null and parse on into
        // the body already in place.
        if (!body) {
            body = b;
            InsertAtEnd(html, body);
        }
        ParseContent(lexer, body, ContentModeSkipSpace);
    };
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) return;
        if (Is(node, t.html)) {
            if (!IsStart(node) && !frameset) Warn(lexer, html, node, TagMessage::UnexpectedDiscarded);
            Discard(node);
            continue;
        }
        if (AppendSpecialNode(html, node)) continue;
        if (Is(node, t.body)) {
            if (!IsStart(node)) {
                DiscardUnexpected(lexer, html, node);
                continue;
            }
            if (!frameset) {
                if (body) {
                    // A second body start tag: the body goes on, it does not start again.
                    PushBackToken(lexer);
                    parseBody(nullptr);
                } else {
                    parseBody(node);
                }
                continue;
            }
            PushBackToken(lexer);
            // A body after a frameset is content for browsers without frames. Its start tag was
            // pushed back, so the noframes parser makes the body from it.
            ensureNoframes(true);
            ParseContent(lexer, noframes, ContentModeSkipSpace);
            continue;
        }
        if (Is(node, t.frameset)) {
            if (!IsStart(node)) {
                DiscardUnexpected(lexer, html, node);
                continue;
            }
            // A second frameset is reported as an error but still put into the tree. The variable
            // keeps the first one, which remains the home of the noframes element.
            if (frameset) ReportTagError(lexer, html, node, TagMessage::FramesetRepeated);
            else frameset = node;
            InsertAtEnd(html, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            // The frameset parser may have read a noframes of its own. The last one is looked up
            // so that later content joins it instead of a second one being implied.
            for (DocNode* c = frameset->lastChild; c; c = c->prev)
                if (Is(c, t.noframes)) {
                    noframes = c;
                    break;
                }
            continue;
        }
        if (Is(node, t.noframes)) {
            if (!IsStart(node)) {
                DiscardUnexpected(lexer, html, node);
                continue;
            }
            if (!frameset) {
                DiscardUnexpected(lexer, html, node);
                // With no frameset the noframes tag has no meaning; it is dropped, and what it
                // held is read as body content.
                parseBody(body ? nullptr : MakeImpliedElement(lexer, "body"));
                continue;
            }
            // Just one noframes is kept here: a further one loses its tag, and its content joins
            // the first.
            if (!noframes) {
                noframes = node;
                InsertAtEnd(frameset, noframes);
            } else {
                Discard(node);
            }
            ParseContent(lexer, noframes, ContentModeSkipSpace);
            continue;
        }
        if (IsStartOrEmpty(node) && Has(node, ContentHead)) {
            MoveIntoHead(lexer, html, node);
            continue;
        }
        if (frameset && Is(node, t.frame)) {
            // A frame after its frameset was closed belongs to no frameset and nothing holds it.
            DiscardUnexpected(lexer, html, node);
            continue;
        }
        // Whatever is left is content without a container. It goes back to be read by the body
        // parser, or by the noframes parser in a frame document.
        PushBackToken(lexer);
        if (!frameset) {
            parseBody(body ? nullptr : MakeImpliedElement(lexer, "body"));
            continue;
        }
        // When the noframes was there already, this content stood outside it and is reported. When
        // it has just been made, no warning is given.
        if (!ensureNoframes(false)) Warn(lexer, html, node, TagMessage::OutsideNoframes);
        ParseContent(lexer, noframes, ContentModeSkipSpace);
    }
}

// Takes head content until its end tag, or until text or a known tag that cannot stand in a head.
// These are pushed back and so become the start of the body, which is how a head without an end
// tag closes.
void ParseHeadElement(LexerState& lexer, DocNode* head, int) {
    const WellKnownTags& t = lexer.T();
    int titles = 0, bases = 0;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) break;
        if (IsEndOf(node, head->tag)) {
            Discard(node);
            head->closed = true;
            break;
        }
        if (IsText(node)) {
            PushBackToken(lexer);
            break;
        }
        if (AppendSpecialNode(head, node)) continue;
        if (node->kind == NodeKind::DocType) {
            Warn(lexer, head, node, TagMessage::DoctypeAfterElements);
            // A doctype this late is not dropped but moved to its place in front of the html
            // element.
            MoveDoctypeBeforeHtml(lexer, head, node);
            continue;
        }
        if (!node->tag) {
            DiscardUnexpected(lexer, head, node);
            continue;
        }
        if (!Has(node, ContentHead)) {
            PushBackToken(lexer);
            break;
        }
        if (IsStartOrEmpty(node)) {
            if (Is(node, t.title)) {
                // Repeated title and base elements are reported but stay in the tree.
                if (++titles > 1) Warn(lexer, head, node, TagMessage::TooMany);
            } else if (Is(node, t.base)) {
                if (++bases > 1) Warn(lexer, head, node, TagMessage::TooMany);
            } else if (Is(node, t.noscript)) {
                Warn(lexer, head, node, TagMessage::NotAllowedInside);
            }
            InsertAtEnd(head, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        DiscardUnexpected(lexer, head, node);
    }
    // The count covers the tags read in this loop. Without one, an empty title is added at the end
    // of the head, as HTML requires the element.
    if (titles == 0) {
        Warn(lexer, head, nullptr, TagMessage::TitleInserted);
        InsertAtEnd(head, MakeImpliedElement(lexer, "title"));
    }
}

void ParseTitleElement(LexerState& lexer, DocNode* title, int) {
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeMixed);
        if (!node) {
            Warn(lexer, title, nullptr, TagMessage::EndTagMissing);
            return;
        }
        if (IsEndOf(node, title->tag)) {
            Discard(node);
            title->closed = true;
            TrimEdgeSpaces(lexer, title);
            return;
        }
        if (IsText(node)) {
            // A text node is a range in lexer.text, so a leading space is removed by moving the
            // start, not by changing the text. This can leave an empty range, which is discarded
            // next.
            if (!title->firstChild && node->textEnd > node->textStart && lexer.text[node->textStart] == ' ')
                ++node->textStart;
            if (node->textEnd <= node->textStart) Discard(node);
            else InsertAtEnd(title, node);
            continue;
        }
        if (AppendSpecialNode(title, node)) continue;
        if (!node->tag) {
            DiscardUnexpected(lexer, title, node);
            continue;
        }
        // Any known tag ends the title. It is handed back to the head parser, so a forgotten
        // </title> does not swallow the document.
        Warn(lexer, title, node, TagMessage::EndTagMissingBefore);
        PushBackToken(lexer);
        TrimEdgeSpaces(lexer, title);
        return;
    }
}

void ParseScriptElement(LexerState& lexer, DocNode* element, int) {
    // A null result means there was no content, and the element stays without a child.
    if (DocNode* text = ReadScriptContent(lexer, element)) InsertAtEnd(element, text);
}

// Does not stop at its end tag: content after </body> still goes into the same body. It returns at
// the end of the input or, inside noframes, at the body's end tag and at tags that belong to the
// frame structure around it.
void ParseBodyElement(LexerState& lexer, DocNode* body, int) {
    const WellKnownTags& t = lexer.T();
    int mode = ContentModeSkipSpace;
    bool checkStack = true;
    const bool inNoframes = body->parent && Is(body->parent, t.noframes);
    for (;;) {
        DocNode* node = NextToken(lexer, mode);
        if (!node) return;
        if (IsEndOf(node, body->tag)) {
            body->closed = true;
            TrimEdgeSpaces(lexer, body);
            Discard(node);
            lexer.bodyEndSeen = 1;
            // In a noframes the parser above has to see what follows, so there the end tag does
            // end the parse.
            if (inNoframes) return;
            mode = ContentModeSkipSpace;
            continue;
        }
        if (Is(node, t.noframes)) {
            if (IsStart(node)) {
                InsertAtEnd(body, node);
                // The block parser is used in place of ParseNoFramesElement, which would imply
                // another body within this one.
                ParseContentWith(lexer, node, mode, ParseBlockElement);
                continue;
            }
            if (IsEnd(node) && inNoframes) {
                TrimEdgeSpaces(lexer, body);
                PushBackToken(lexer);
                return;
            }
        }
        if ((Is(node, t.frame) || Is(node, t.frameset)) && inNoframes) {
            TrimEdgeSpaces(lexer, body);
            PushBackToken(lexer);
            return;
        }
        if (Is(node, t.html)) {
            if (IsStartOrEmpty(node)) Warn(lexer, body, node, TagMessage::UnexpectedDiscarded);
            Discard(node);
            continue;
        }
        bool white = IsSingleSpace(lexer, node);
        if (AppendSpecialNode(body, node)) continue;
        // The step from 1 to 2 keeps the warning from being repeated for each later node. A single
        // space after the end tag is no content.
        if (lexer.bodyEndSeen == 1 && !white) {
            Warn(lexer, body, node, TagMessage::AfterBodyContent);
            lexer.bodyEndSeen = 2;
        }
        if (node->kind == NodeKind::DocType) {
            Warn(lexer, body, node, TagMessage::DoctypeAfterElements);
            MoveDoctypeBeforeHtml(lexer, body, node);
            continue;
        }
        // A param is kept out of the tag handling and ends at the discard at the bottom, since it
        // has no meaning directly in a body.
        if (node->tag && !Is(node, t.param)) {
            lexer.noBlockContent = false;
            if (!Has(node, ContentBlock | ContentInline)) {
                if (!Has(node, ContentHead)) Warn(lexer, body, node, TagMessage::NotAllowedInside);
                if (Has(node, ContentHtml)) {
                    // An implied body without attributes takes over those of a body tag that comes
                    // late. The pointer is cleared in the node, so that discarding the node does
                    // not take the list with it.
                    if (IsStart(node) && Is(node, t.body) && body->implicit && !body->attributes) {
                        body->attributes = node->attributes;
                        node->attributes = nullptr;
                    }
                    Discard(node);
                    continue;
                }
                if (Has(node, ContentHead)) {
                    MoveIntoHead(lexer, body, node);
                    continue;
                }
                if (DocNode* list = ImplyListFor(lexer, node)) {
                    node = list;
                } else if (Has(node, ContentTable | ContentRowGroup | ContentRow)) {
                    // A loose cell or row goes back first, and the implied table then reads it as
                    // its own content. The flag makes ParseBlockElement end at a block tag instead
                    // of nesting it; the next known tag read in this loop clears it.
                    PushBackToken(lexer);
                    node = MakeImpliedElement(lexer, "table");
                    lexer.noBlockContent = true;
                } else if (Has(node, ContentField)) {
                    Discard(node);
                    continue;
                } else {
                    // A frame, or a tag of some other kind no body holds (told above): handing it
                    // back would end the body and leave the rest of the document unread.
                    Discard(node);
                    continue;
                }
            }
            if (IsEnd(node)) {
                if (Is(node, t.br)) node->kind = NodeKind::StartTag;
                else if (Has(node, ContentInline)) DropOpenInline(lexer, node);
            }
            if (IsStartOrEmpty(node)) {
                // Inline elements that may also hold mixed block content are treated like blocks
                // here: space after them is skipped and pending inlines are checked again.
                if (!Has(node, ContentInline) || Has(node, ContentMixed)) {
                    mode = ContentModeSkipSpace;
                    checkStack = true;
                } else {
                    // Inline content directly in the body rules out strict HTML 4.0, and HTML 2.0
                    // as well unless it is an image.
                    lexer.versions &= ~VersionHtml40Strict;
                    if (!Is(node, t.img)) lexer.versions &= ~VersionHtml20;
                    if (checkStack && !node->implicit) {
                        checkStack = false;
                        if (ReopenInlines(lexer, node) > 0) continue;
                    }
                    mode = ContentModeMixed;
                }
                if (node->implicit) Warn(lexer, body, node, TagMessage::ImplicitInserted);
                InsertAtEnd(body, node);
                ParseContent(lexer, node, mode);
                continue;
            }
            DiscardUnexpected(lexer, body, node);
            continue;
        }
        if (IsText(node)) {
            // A single space counts only after inline content. Between blocks the mode is skip
            // space, and the space is discarded.
            if (!white || mode == ContentModeMixed) {
                if (lexer.opts().encloseText && !white) {
                    // The text goes back so that the implied p reads it, together with any inline
                    // content that follows.
                    PushBackToken(lexer);
                    DocNode* p = MakeImpliedElement(lexer, "p");
                    InsertAtEnd(body, p);
                    ParseContent(lexer, p, mode);
                    continue;
                }
                lexer.versions &= ~(VersionHtml20 | VersionHtml40Strict);
                if (checkStack) {
                    checkStack = false;
                    if (ReopenInlines(lexer, node) > 0) continue;
                }
                InsertAtEnd(body, node);
                // From here spaces separate words, so they must be kept until a block sets the
                // mode back.
                mode = ContentModeMixed;
                continue;
            }
            Discard(node);
            continue;
        }
        DiscardUnexpected(lexer, body, node);
    }
}

// Holds frames, nested framesets and noframes; head content is moved out and other tokens are
// discarded. It goes on to its end tag or the end of the input.
void ParseFramesetElement(LexerState& lexer, DocNode* frameset, int) {
    const WellKnownTags& t = lexer.T();
    lexer.accessFlags |= UsesFrames;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            Warn(lexer, frameset, nullptr, TagMessage::EndTagMissing);
            return;
        }
        if (IsEndOf(node, frameset->tag)) {
            Discard(node);
            frameset->closed = true;
            TrimEdgeSpaces(lexer, frameset);
            return;
        }
        if (AppendSpecialNode(frameset, node)) continue;
        if (node->tag && IsStartOrEmpty(node) && Has(node, ContentHead)) {
            MoveIntoHead(lexer, frameset, node);
            continue;
        }
        if (Is(node, t.body)) {
            // The body tag is pushed back and an implied noframes takes its place. That node
            // counts as a start tag with frame content, so the branch below inserts it, and its
            // parser then reads the body tag.
            PushBackToken(lexer);
            node = MakeImpliedElement(lexer, "noframes");
            Warn(lexer, frameset, node, TagMessage::ImplicitInserted);
        }
        if (IsStart(node) && Has(node, ContentFrames)) {
            InsertAtEnd(frameset, node);
            lexer.noBlockContent = false;
            ParseContent(lexer, node, ContentModeMixed);
            continue;
        }
        if (node->kind == NodeKind::EmptyTag && Has(node, ContentFrames)) {
            // An empty tag has no content to read, so it is inserted without a parse.
            InsertAtEnd(frameset, node);
            continue;
        }
        DiscardUnexpected(lexer, frameset, node);
    }
}

// Sees to it that text and elements here stand in a body: the one given, or one implied around the
// first loose content.
void ParseNoFramesElement(LexerState& lexer, DocNode* noframes, int) {
    const WellKnownTags& t = lexer.T();
    lexer.accessFlags |= UsesNoFrames;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            Warn(lexer, noframes, nullptr, TagMessage::EndTagMissing);
            return;
        }
        if (IsEndOf(node, noframes->tag)) {
            Discard(node);
            noframes->closed = true;
            TrimEdgeSpaces(lexer, noframes);
            return;
        }
        if (Is(node, t.frame) || Is(node, t.frameset)) {
            Warn(lexer, noframes, node, TagMessage::EndTagMissingBefore);
            TrimEdgeSpaces(lexer, noframes);
            // A frame means that the noframes was not closed. The tag goes back to the caller,
            // which can place it in the frameset.
            PushBackToken(lexer);
            return;
        }
        if (Is(node, t.html)) {
            if (IsStartOrEmpty(node)) Warn(lexer, noframes, node, TagMessage::UnexpectedDiscarded);
            Discard(node);
            continue;
        }
        if (AppendSpecialNode(noframes, node)) continue;
        if (IsStart(node) && Is(node, t.body)) {
            InsertAtEnd(noframes, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        if (IsText(node) || node->tag) {
            // The token is read again by the implied body. That body returns on </noframes> with
            // the tag pushed back, so this loop gets to see its own end tag.
            PushBackToken(lexer);
            DocNode* body = MakeImpliedElement(lexer, "body");
            if (lexer.opts().outputXml) Warn(lexer, noframes, body, TagMessage::ImplicitInserted);
            InsertAtEnd(noframes, body);
            ParseContent(lexer, body, ContentModeSkipSpace);
            continue;
        }
        DiscardUnexpected(lexer, noframes, node);
    }
}

// Builds the tree by nesting alone, without implied elements. Comments and the like, the first
// doctype and the elements go under the root; an element with content is handed to
// ParseXmlContent.
DocNode* BuildXmlDocumentTree(LexerState& lexer) {
    DocNode* root = CreateNode(lexer.store);
    root->kind = NodeKind::Root;
    lexer.opts().inputXml = true;
    DocNode* doctype = nullptr;
    const DocNode* documentElement = nullptr;
    while (DocNode* node = NextToken(lexer, ContentModeSkipSpace)) {
        if (IsEnd(node)) {
            Warn(lexer, nullptr, node, TagMessage::EndTagUnexpected);
            Discard(node);
            continue;
        }
        if (AppendSpecialNode(root, node)) continue;
        if (node->kind == NodeKind::DocType) {
            if (!doctype) {
                doctype = node;
                InsertAtEnd(root, node);
            } else {
                DiscardUnexpected(lexer, root, node);
            }
            continue;
        }
        if (IsStart(node) || node->kind == NodeKind::EmptyTag) {
            // An XML document has one element at the top; with a second one the input is no
            // document and no output could be one.
            if (documentElement) ReportTagError(lexer, nullptr, node, TagMessage::SecondRootElement);
            documentElement = node;
            InsertAtEnd(root, node);  // a document that is one empty element is still that element
            // An empty tag has no end tag to wait for. Parsing its content would take the nodes
            // after it as children.
            if (IsStart(node)) ParseXmlContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        // Other nodes, such as text outside the document element, have no place at the top level
        // of an XML document.
        Discard(node);
    }
    if (doctype && !DoctypeWordsUpperCase(lexer, doctype)) Warn(lexer, nullptr, doctype, TagMessage::DoctypeWordsCase);
    if (lexer.opts().addXmlDecl) AddXmlDeclaration(lexer, root);
    return root;
}

void ParseXmlContent(LexerState& lexer, DocNode* element, int mode) {
    if (TextEqualsNoCase(element->name, "xsl:text")) return;
    // Once set, the mode is handed to the children in the call below, so white space is kept in
    // the whole subtree.
    if (KeepsWhiteSpace(element)) mode = ContentModePreformatted;
    // The limit bounds the recursion of this function. At the limit the element stays in the tree,
    // but its content is left for the caller's loop to read.
    if (lexer.parseDepth >= kMaxParseDepth) {
        Warn(lexer, element, element, TagMessage::NestingForbidden);
        return;
    }
    ++lexer.parseDepth;
    // Takes the depth back on every way out of the function, the early return for preformatted
    // content included.
    struct Undo {
        LexerState& l;
        ~Undo() { --l.parseDepth; }
    } undo{lexer};
    for (;;) {
        DocNode* node = NextToken(lexer, mode);
        if (!node) break;
        if (IsEnd(node)) {
            // Elements are matched by name, not by tag entry as in the HTML parsers, since XML
            // names need not be known ones.
            if (node->name == element->name) {
                Discard(node);
                element->closed = true;
                break;
            }
            // A wrong end tag is reported as an error and dropped. The element stays open until
            // its own end tag or the end of the input.
            ReportTagError(lexer, element, node, TagMessage::EndTagUnexpected);
            Discard(node);
            continue;
        }
        InsertAtEnd(element, node);
        if (IsStart(node)) ParseXmlContent(lexer, node, mode);
    }
    // Outside preformatted content one space is cut from each end, so " a " becomes "a".
    // Preformatted content returns before this and keeps both.
    if (mode == ContentModePreformatted) return;
    DocNode* first = element->firstChild;
    if (first && IsText(first) && first->textEnd > first->textStart && lexer.text[first->textStart] == ' ') {
        ++first->textStart;
        if (first->textStart == first->textEnd) RemoveAndDelete(first);
    }
    // The last child is looked up after the first has been dealt with. If the content was a single
    // space, that node is gone by now and there may be no last child.
    DocNode* last = element->lastChild;
    if (last && IsText(last) && last->textEnd > last->textStart && lexer.text[last->textEnd - 1] == ' ') {
        --last->textEnd;
        if (last->textStart == last->textEnd) RemoveAndDelete(last);
    }
}

}  // namespace scrivane::cleaner
