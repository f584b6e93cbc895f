// The text preview window "RTF/TXT Preview": an RTF or plain-text file shown read-only as pages of
// 8.5 x 11 inches with margins of 1880 twips left and right and 1440 twips top and bottom, laid out by the
// same document model the printing engines use. The format is recognised from the content.
#pragma once

#include <QDialog>
#include <QTextDocument>
#include <string>

#include "engines/text/text_engine.h"

class QScrollArea;

class TextPreview : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPageWidthTwips = 12240;
    static constexpr int kPageHeightTwips = 15840;
    static constexpr int kSideMarginTwips = 1880;
    static constexpr int kTopBottomMarginTwips = 1440;

    explicit TextPreview(const std::string& userHive, QWidget* parent = nullptr);

    // Lays the file's bytes out as pages; RTF when they start as RTF, plain text otherwise, in
    // `plainTextFont`, the font the setting prints it in (PlainTextFont, engines/text/text_engine.h).
    void SetContent(const std::string& bytes,
                    const QFont& plainTextFont = PlainTextFont({}, 0, false, false));
    QTextDocument& Document() { return document_; }
    int PageCount() const;

    void done(int result) override;

  private:
    std::string userHive_;
    QTextDocument document_;
    QScrollArea* scroll_;
};
