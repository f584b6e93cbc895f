/*
 * Builds the dialog that edits one setting and moves values between its controls and a
 * SettingsLLEntry. FormBuilder makes the controls, and the object names it gives them are the link
 * to the rest: the enabling rules and the translation find controls by name. The constructor
 * therefore runs Build first, then ConnectRules and Translate. Afterwards Fill or FillNew loads
 * values, the user edits them, and Ok runs Validate on a scratch entry; the dialog is accepted
 * only when the list of problems is empty. Neither Ok nor Cancel writes the setting: that is
 * WriteTo's part.
 */
#include "ui/setting_details_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

#include "platform/printers.h"
#include "settings/setting_checks.h"
#include "settings/setting_fields.h"
#include "settings/settings_ll.h"
#include "ui/field_binding.h"
#include "ui/folder_edit.h"
#include "ui/help.h"
#include "ui/radio_group.h"
#include "ui/ui_text.h"

namespace {

// The section this dialog's captions are looked up in. The messages of failed checks come from
// "frmMain" instead, see Validate.
constexpr const char* kSection = "frmSetDet";
// Name of the dynamic property that holds a help number. AddPage sets it on a page and
// CurrentHelpContext reads it back from the page in front, so both must use this constant.
constexpr const char* kHelpContext = "helpContext";

// Captions that are translated, each under its control's own name.
const char* const kCaptionKeys[] = {
    "lblName",
    "UseJobs",
    "lblPath",
    "chkEMail",
    "lblEmailsConv",
    "tsEmlBasic",
    "tsEmlAdvanced",
    "lblEmlExtn",
    "EmlUseCollectionDir",
    "EmlUseSpecificDir",
    "lblEmlSourceDir",
    "lblEmlDestDir",
    "lblAtDestDir",
    "btnHelp",
    "btnOk",
    "btnCan",
    "lblPlainToHTML",
    "lblInsPlainTextBefore",
    "lblInsPlainTextAfter",
    "tsTifBasic",
    "tsTifCropping",
    "tsTifScale",
    "lblTifPrinter",
    "lblTifExtn",
    "grpTifOrientation",
    "lblTifDestDir",
    "TifInReverse",
    "TifColor",
    "lblTifSkipPages",
    "chkLimitPages",
    "lblTifMaxDeskew",
    "TifPaperSize",
    "lblTifWidth",
    "lblTifHeight",
    "TifFilenameFooter",
    "grpTifCropMode",
    "lblCropText",
    "TifPrintOriginalSize",
    "FixFaxRes",
    "ScaleToFax",
    "lblWhenAbsTifWidth",
    "lblTifMake",
    "lblTifScaleX",
    "lblTifScaleY",
    "lblRtfPrinter",
    "lblRtfExtn",
    "grpRtfOrientation",
    "lblRtfDestDir",
    "lblRtfResizing",
    "RtfColor",
    "RtfPaperSize",
    "lblRtfWidth",
    "lblRtfHeight",
    "RtfFilenameFooter",
    "lblTxtPrinter",
    "lblTxtExtn",
    "grpTxtOrientation",
    "lblTxtDestDir",
    "lblTxtResizing",
    "TxtPaperSize",
    "lblTxtWidth",
    "lblTxtHeight",
    "TxtFilenameFooter",
    "lblTxtFont",
    "lblTxtSize",
    "TxtFontBold",
    "TxtFontItalic",
    // image pages, below
    "lblHTMLPrinter",
    "lblHTMLExtn",
    "grpHTMLOrientation",
    "lblHTMLDestDir",
    "HTMLColor",
    "HTMLPaperSize",
    "lblHTMLPageNumTxt",
    "lblHTMLMarginsTop",
    "lblHTMLMarginsBottom",
    "lblHTMLWidth",
    "lblHTMLHeight",
};
const char* const kImagePrefixes[] = {"Bmp", "Jpg", "Png", "Gif", "Wmf"};
// CaptionKeys puts each image prefix in place of %1: five prefixes and nine patterns give 45 keys,
// for example "lblBmpPrinter" and "BmpPrintMode". A pattern added here applies to all five image
// pages at once.
const char* const kImageCaptionKeys[] = {"lbl%1Printer", "lbl%1Extn",        "grp%1Orientation",
                                         "lbl%1DestDir", "%1PaperSize",      "lbl%1Width",
                                         "lbl%1Height",  "%1FilenameFooter", "%1PrintMode"};

// Keys and texts are matched by position, and the position is also the value that is stored:
// Portrait is 0 and Landscape is 1. Adding an entry in the middle or changing the order would give
// stored settings another meaning.
const QStringList kOrientationKeys{"Portrait", "Landscape"};
const QStringList kOrientationTexts{"Portrait", "Landscape"};
// These words have no separate list of texts: they are the texts shown before translation, the
// item data and the last part of the translation key.
const QStringList kSkipKeys{"none", "odd", "even", "short"};
const QStringList kCropKeys{"Remove", "Exact"};
const QStringList kCropTexts{"Remove borders", "Exact rectangle"};
// The spelling of a key is part of the name its translation is found under, as in
// "BmpPrintMode.Stretche", so a changed key would no longer match the entry in a language file.
const QStringList kPrintModeKeys{"Orig",     "Full", "SpecificWidth", "SpecificHeight", "SpecificWidthHeight",
                                 "Stretche", "Scale"};
const QStringList kPrintModeTexts{"Original Size",
                                  "Full Page (keep aspect ratio)",
                                  "Specific width in mm, (keep A.R.)",
                                  "Specific height in mm, (keep A.R.)",
                                  "Specific Width and Height (mm)",
                                  "Stretch to Page",
                                  "Scale using width && height as %"};

// The design texts use "&&" for an ampersand and CR LF for a line break, a language file (one line per
// value) writes a break as \n; a label without a buddy shows its text as it is.
QString LabelText(const QString& design) {
    // For example, "gif, jpg && png" becomes "gif, jpg & png". Both kinds of break are handled
    // here, the real CR LF of a design text and the two characters backslash and n of a translated
    // one, because Label and SetCaption both pass their text through this function.
    QString text = design;
    text.replace("\r\n", "\n");
    text.replace("\\n", "\n");
    text.replace("&&", "&");
    return text;
}

// Builds the controls; every control is named as the setting field (or caption key) it stands for.
class FormBuilder {
  public:
    explicit FormBuilder(const SettingDetailsDialog::Sources& sources) : sources_(sources) {}

    // The parent given to a control owns it, so the makers return plain pointers that nobody
    // deletes. The object name has to be set here, since it is the one thing by which the control
    // is found later.
    QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
        auto* label = new QLabel(LabelText(text), parent);
        label->setObjectName(name);
        return label;
    }
    QLineEdit* Edit(QWidget* parent, const QString& name) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        return edit;
    }
    FolderEdit* Folder(QWidget* parent, const QString& name) {
        auto* folder = new FolderEdit(parent);
        folder->setObjectName(name);
        return folder;
    }
    QCheckBox* Check(QWidget* parent, const QString& name, const QString& text) {
        // The text is passed on unchanged, unlike a label's: on a button a single "&" marks the
        // shortcut letter and "&&" shows one ampersand, so the doubled form must stay.
        auto* check = new QCheckBox(text, parent);
        check->setObjectName(name);
        return check;
    }
    // Bounds come from the field catalogue, the one place they are written down.
    QSpinBox* Spin(QWidget* parent, const QString& name) {
        auto* spin = new QSpinBox(parent);
        spin->setObjectName(name);
        const FieldInfo* field = FindSettingField(name.toStdString());
        // A field without an entry in the catalogue or without a lower bound gets the whole int
        // range. Leaving the range alone would not do, as a QSpinBox starts with 0 to 99 and cuts
        // off values outside it. The upper bound is used only along with a lower one, so a
        // catalogue entry with a minimum needs a maximum too.
        if (field != nullptr && field->minimum != FieldInfo::kNoBound) {
            spin->setRange(static_cast<int>(field->minimum), static_cast<int>(field->maximum));
        } else {
            spin->setRange(INT_MIN, INT_MAX);
        }
        spin->setMinimumWidth(70);
        spin->setMaximumWidth(120);
        return spin;
    }
    QComboBox* Printer(QWidget* parent, const QString& name) {
        auto* box = new QComboBox(parent);
        box->setObjectName(name);
        // Editable, so that a printer missing from the list can be typed; NoInsert keeps typed
        // names from being added to the list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // These two come before the installed printers and do not depend on them, so the box still
        // offers a choice when the printer list is empty.
        box->addItem("default");
        box->addItem("NONE");
        for (const std::string& printer : sources_.printers) {
            box->addItem(QString::fromStdString(printer));
        }
        box->setCurrentText("default");
        // The width follows a minimum of 18 characters and not the longest printer name. The
        // dialog is fixed to the size its layout asks for, so one long name would otherwise widen
        // all of it.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(18);
        return box;
    }
    RadioGroup* Radio(QWidget* parent, const QString& name, const QString& title, const QStringList& keys,
                      const QStringList& texts, int columns) {
        auto* group = new RadioGroup(title, keys, texts, columns, parent);
        group->setObjectName(name);
        return group;
    }

    // The block every file-type page starts with: printer, mask, destination, orientation, colour and
    // footer, paper size. Image pages name their paper labels not at all (lbl<X>Width labels the image).
    QVBoxLayout* CommonBlock(QWidget* page, const QString& x, bool colour, bool footer, bool imagePage) {
        // This becomes the layout of `page`, which must not have one yet. The callers receive it
        // to add their own rows below the common ones and then close it with a stretch. `x` is the
        // prefix of the names: "Tif" gives TifPrinter, TifExtn, TifMoveDir and so on.
        auto* column = new QVBoxLayout(page);
        // Created without a parent; addLayout below hands it to the column, which then owns it.
        auto* grid = new QGridLayout;
        grid->addWidget(Label(page, "lbl" + x + "Printer", "Printer"), 0, 0);
        grid->addWidget(Printer(page, x + "Printer"), 0, 1);
        grid->addWidget(Label(page, "lbl" + x + "Extn", "File Extension"), 1, 0);
        grid->addWidget(Edit(page, x + "Extn"), 1, 1);
        // The two names differ on purpose: the label has the name of its caption key,
        // lblTifDestDir, and the folder box that of the field, TifMoveDir.
        grid->addWidget(Label(page, "lbl" + x + "DestDir",
                              "Destination dir after printing\r\n(leave blank to delete file)"),
                        2, 0);
        grid->addWidget(Folder(page, x + "MoveDir"), 2, 1);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);

        auto* row = new QHBoxLayout;
        row->addWidget(
            Radio(page, "grp" + x + "Orientation", "Orientation", kOrientationKeys, kOrientationTexts, 2));
        auto* checks = new QVBoxLayout;
        if (colour) {
            checks->addWidget(Check(page, x + "Color", "Color"));
        }
        // The HTML page is built without this box; it has an edit of its own for the filename
        // text.
        if (footer) {
            checks->addWidget(Check(page, x + "FilenameFooter", "Print filename in footer"));
        }
        checks->addStretch(1);
        row->addLayout(checks, 1);
        column->addLayout(row);

        auto* paper = new QHBoxLayout;
        paper->addWidget(Check(page, x + "PaperSize", "Paper Size"));
        // On an image page the names lbl<X>Width and lbl<X>Height are given to the picture size
        // labels in ImagePage. With the same names here, findChild in Translate would meet two
        // candidates and caption just one of them, so these stay unnamed.
        paper->addWidget(Label(page, imagePage ? QString() : "lbl" + x + "Width", "Width (mm)"));
        paper->addWidget(Spin(page, x + "Width"));
        paper->addWidget(Label(page, imagePage ? QString() : "lbl" + x + "Height", "Height (mm)"));
        paper->addWidget(Spin(page, x + "Height"));
        paper->addWidget(Label(page, QString(), "(A4 = 210 x 297)"));
        paper->addStretch(1);
        column->addLayout(paper);
        return column;
    }

    // A drawn page with four margin boxes around it, the label `top` above and `bottom` below.
    QFrame* MarginsPage(QWidget* parent, const QString& prefix, const QString& topLabel,
                        const QString& bottomLabel) {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::Box);
        // Without this the frame would not paint its Window colour and the sheet would not be
        // white. The black text is set along with it, because the labels inside inherit the
        // palette and a light text colour of a dark desktop theme would vanish on white.
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(palette);
        auto* grid = new QGridLayout(frame);
        grid->addWidget(Label(frame, topLabel, "Margins"), 0, 0, 1, 3, Qt::AlignHCenter);
        // The two groups of margin fields are named in a different order: prefix "RTF" gives
        // RTFTopMargin, while prefix "HTMLMargin" gives HTMLMarginTop. The suffix is added for RTF
        // alone.
        grid->addWidget(Spin(frame, prefix + "Top" + (prefix == "RTF" ? "Margin" : "")), 1, 1,
                        Qt::AlignHCenter);
        grid->addWidget(Spin(frame, prefix + "Left" + (prefix == "RTF" ? "Margin" : "")), 2, 0);
        grid->addWidget(Spin(frame, prefix + "Right" + (prefix == "RTF" ? "Margin" : "")), 2, 2);
        grid->addWidget(Spin(frame, prefix + "Bottom" + (prefix == "RTF" ? "Margin" : "")), 3, 1,
                        Qt::AlignHCenter);
        grid->addWidget(Label(frame, bottomLabel, "are in mm"), 4, 0, 1, 3, Qt::AlignHCenter);
        return frame;
    }

    QWidget* EMailPage();
    QWidget* TifPage();
    QWidget* RtfPage();
    QWidget* TxtPage();
    QWidget* ImagePage(const QString& x);
    QWidget* HtmlPage();
    QWidget* OtherPage();

  private:
    // A reference and not a copy, so the sources must live as long as the builder. Build keeps the
    // builder as a local variable, which meets this.
    const SettingDetailsDialog::Sources& sources_;
};

QWidget* FormBuilder::EMailPage() {
    // Made without a parent, like the other pages: AddPage passes it to the page control, and
    // addTab takes over the ownership.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(Check(page, "chkEMail", "Print incoming emails"));
    QLabel* about =
        Label(page, "lblEmailsConv",
              "EMails are converted to HTML, then printed complete with attachments if possible.\r\n"
              "After making the settings below, ensure that your HTML settings are appropriate.");
    about->setWordWrap(true);
    column->addWidget(about);

    auto* pgEml = new QTabWidget(page);
    pgEml->setObjectName("pgEml");
    auto* basic = new QWidget;
    // The tab page bears the caption key of its tab. SetCaption recognises such a page by its
    // place inside a tab widget and changes the tab's text.
    basic->setObjectName("tsEmlBasic");
    auto* grid = new QGridLayout(basic);
    grid->addWidget(Label(basic, "lblEmlExtn", "File Extension"), 0, 0);
    grid->addWidget(Edit(basic, "EmlExtn"), 0, 1);
    auto* own = new QRadioButton("Look for emails in the 'Collection Folder'", basic);
    own->setObjectName("EmlUseCollectionDir");
    // Both radio buttons have the same parent, so Qt lets just one be on at a time. Ticking this
    // one gives the pair a defined start, and it leaves EmlUseSpecificDir off, from which
    // ConnectRules derives that the source folder starts disabled.
    own->setChecked(true);
    auto* specific =
        new QRadioButton("Look for emails in this folder and move them to the 'Collection Folder'", basic);
    specific->setObjectName("EmlUseSpecificDir");
    grid->addWidget(own, 1, 0, 1, 2);
    grid->addWidget(specific, 2, 0, 1, 2);
    grid->addWidget(Label(basic, "lblEmlSourceDir", "Email source dir"), 3, 0);
    grid->addWidget(Folder(basic, "EmlSpecificDir"), 3, 1);
    QLabel* destination =
        Label(basic, "lblEmlDestDir", "EMail destination dir after printing (leave blank to delete file)");
    destination->setWordWrap(true);
    grid->addWidget(destination, 4, 0, 1, 2);
    grid->addWidget(Folder(basic, "EmlMoveDir"), 5, 0, 1, 2);
    QLabel* attachments = Label(basic, "lblAtDestDir",
                                "Attachment destination dir after printing (leave blank to delete file)");
    attachments->setWordWrap(true);
    grid->addWidget(attachments, 6, 0, 1, 2);
    grid->addWidget(Folder(basic, "AttMoveDir"), 7, 0, 1, 2);
    grid->addWidget(Check(basic, "EMailPrintTitle", "Print Title"), 8, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(9, 1);
    pgEml->addTab(basic, "Basic");

    auto* advanced = new QWidget;
    advanced->setObjectName("tsEmlAdvanced");
    auto* lines = new QVBoxLayout(advanced);
    lines->addWidget(Label(advanced, "lblPlainToHTML", "When converting plain text messages to HTML:"));
    lines->addWidget(
        Label(advanced, "lblInsPlainTextBefore", "Insert before plain text part (opening tags)"));
    lines->addWidget(Edit(advanced, "HTMLBeforePlainText"));
    lines->addWidget(Label(advanced, "lblInsPlainTextAfter", "Insert after plain text part (closing tags)"));
    lines->addWidget(Edit(advanced, "HTMLAfterPlainText"));
    lines->addStretch(1);
    pgEml->addTab(advanced, "Advanced");
    column->addWidget(pgEml, 1);
    return page;
}

QWidget* FormBuilder::TifPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* pages = new QTabWidget(page);
    pages->setObjectName("TiffPages");
    column->addWidget(pages);

    auto* basic = new QWidget;
    basic->setObjectName("tsTifBasic");
    // The common block is laid out on the inner tab and not on `page`, whose layout already holds
    // the inner tab widget.
    QVBoxLayout* block = CommonBlock(basic, "Tif", true, true, false);
    block->addWidget(Check(basic, "TifInReverse", "Print pages in reverse order"));
    auto* grid = new QGridLayout;
    grid->addWidget(Label(basic, "lblTifSkipPages", "Skip pages"), 0, 0);
    auto* skip = new QComboBox(basic);
    skip->setObjectName("TifSkipPages");
    // Editable, so that the box takes a typed text besides the four words of the list.
    skip->setEditable(true);
    skip->setInsertPolicy(QComboBox::NoInsert);
    for (const QString& word : kSkipKeys) {
        // The word is given twice, as the text shown and as the item data. Translate replaces the
        // text and leaves the data, so the untranslated word remains known for each item.
        skip->addItem(word, word);
    }
    grid->addWidget(skip, 0, 1);
    grid->addWidget(Check(basic, "chkLimitPages", "Limit pages"), 1, 0);
    grid->addWidget(Spin(basic, "TifLimitPages"), 1, 1);
    grid->addWidget(Label(basic, "lblTifMaxDeskew", "BW max deskew angle"), 2, 0);
    grid->addWidget(Spin(basic, "MaxDeskew"), 2, 1);
    grid->setColumnStretch(2, 1);
    block->addLayout(grid);
    block->addWidget(Check(basic, "IsSFF", "Is Structured Fax File (SFF)"));
    block->addStretch(1);
    pages->addTab(basic, "Basic");

    auto* cropping = new QWidget;
    cropping->setObjectName("tsTifCropping");
    auto* cropColumn = new QVBoxLayout(cropping);
    cropColumn->addWidget(Radio(cropping, "grpTifCropMode", "Cropping mode", kCropKeys, kCropTexts, 2));
    auto* cropGrid = new QGridLayout;
    // The four crop boxes stand around the sheet on the side they are named for: top in row 0,
    // left and right in row 1, bottom in row 2. The middle column takes the spare width, so the
    // explaining text gets the room.
    cropGrid->addWidget(Spin(cropping, "TifCropTop"), 0, 1, Qt::AlignHCenter);
    cropGrid->addWidget(Spin(cropping, "TifCropLeft"), 1, 0, Qt::AlignVCenter);
    auto* sheet = new QFrame(cropping);
    sheet->setFrameShape(QFrame::Box);
    auto* sheetLayout = new QVBoxLayout(sheet);
    QLabel* text =
        Label(sheet, "lblCropText",
              "Cropping values are in pixels.\r\nA typical fax is 1728 pixels wide.\r\nYou may need to "
              "crop it if you printer will not print exactly to scale. Use in conjunction with the "
              "'Scale 'X' && 'Y' to high res. fax standard.' option.\r\nYou will need to experiment.");
    text->setWordWrap(true);
    sheetLayout->addWidget(text);
    cropGrid->addWidget(sheet, 1, 1);
    cropGrid->addWidget(Spin(cropping, "TifCropRight"), 1, 2, Qt::AlignVCenter);
    cropGrid->addWidget(Spin(cropping, "TifCropBottom"), 2, 1, Qt::AlignHCenter);
    cropGrid->setColumnStretch(1, 1);
    cropColumn->addLayout(cropGrid);
    cropColumn->addStretch(1);
    pages->addTab(cropping, "Cropping");

    auto* scale = new QWidget;
    scale->setObjectName("tsTifScale");
    auto* scaleColumn = new QVBoxLayout(scale);
    scaleColumn->addWidget(Check(scale, "TifPrintOriginalSize", "Print original size"));
    scaleColumn->addWidget(Check(scale, "TifNoScaleUp", "Don't scale small images up"));
    scaleColumn->addWidget(Check(scale, "FixFaxRes", "Fix fax 'Y' resolution (if Y < 196 dpi)"));
    auto* fax = new QGroupBox(scale);
    auto* faxGrid = new QGridLayout(fax);
    faxGrid->addWidget(Check(fax, "ScaleToFax", "Scale 'X' && 'Y' to high res. fax standard"), 0, 0, 1, 3);
    faxGrid->addWidget(Label(fax, "lblWhenAbsTifWidth", "when Absolute width (fax = 1728) ="), 1, 0);
    faxGrid->addWidget(Spin(fax, "TifScaleAbsWidth"), 1, 1);
    faxGrid->addWidget(Label(fax, "lblTifMake", "..make:"), 2, 0);
    faxGrid->addWidget(Label(fax, "lblTifScaleX", "X dpi (fax = 204)"), 3, 0);
    faxGrid->addWidget(Spin(fax, "TifScaleXdpi"), 3, 1);
    faxGrid->addWidget(Label(fax, "lblTifScaleY", "Y dpi (fax = 196)"), 4, 0);
    faxGrid->addWidget(Spin(fax, "TifScaleYdpi"), 4, 1);
    faxGrid->setColumnStretch(2, 1);
    scaleColumn->addWidget(fax);
    scaleColumn->addStretch(1);
    pages->addTab(scale, "Scale");
    return page;
}

QWidget* FormBuilder::RtfPage() {
    auto* page = new QWidget;
    QVBoxLayout* block = CommonBlock(page, "Rtf", true, true, false);
    auto* row = new QHBoxLayout;
    auto* resizing = new QHBoxLayout;
    resizing->addWidget(Label(page, "lblRtfResizing", "Resizing %"));
    resizing->addWidget(Spin(page, "RtfResizing"));
    row->addLayout(resizing);
    row->addStretch(1);
    // The RTF margin labels are passed without names and so have no caption key; the HTML page
    // passes two names that are listed in kCaptionKeys.
    row->addWidget(MarginsPage(page, "RTF", QString(), QString()));
    row->addStretch(1);
    block->addLayout(row);
    block->addStretch(1);
    return page;
}

QWidget* FormBuilder::TxtPage() {
    auto* page = new QWidget;
    QVBoxLayout* block = CommonBlock(page, "Txt", false, true, false);
    auto* grid = new QGridLayout;
    grid->addWidget(Label(page, "lblTxtResizing", "Resizing %"), 0, 0);
    grid->addWidget(Spin(page, "TxtResizing"), 0, 1);
    grid->addWidget(Label(page, "lblTxtFont", "Font"), 1, 0);
    auto* font = new QComboBox(page);
    font->setObjectName("TxtFontName");
    font->setEditable(true);
    font->setInsertPolicy(QComboBox::NoInsert);
    font->addItems(sources_.fonts);
    // Adding items to an empty combo box makes the first one current. Setting the index to -1
    // undoes that, so the box shows no font until a setting is filled in or FillNew picks one.
    font->setCurrentIndex(-1);
    font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font->setMinimumContentsLength(20);
    grid->addWidget(font, 1, 1, 1, 2);
    grid->addWidget(Label(page, "lblTxtSize", "Font Size"), 2, 0);
    grid->addWidget(Spin(page, "TxtFontSize"), 2, 1);
    grid->addWidget(Check(page, "TxtFontBold", "Bold"), 3, 1);
    grid->addWidget(Check(page, "TxtFontItalic", "Italic"), 3, 2);
    grid->setColumnStretch(3, 1);
    block->addLayout(grid);
    block->addStretch(1);
    return page;
}

QWidget* FormBuilder::ImagePage(const QString& x) {
    auto* page = new QWidget;
    QVBoxLayout* block = CommonBlock(page, x, true, true, true);
    auto* row = new QHBoxLayout;
    // One column puts each of the seven modes on a line of its own. As with the other groups, the
    // position in kPrintModeKeys is the value, so "Orig" is 0 and "Scale" is 6.
    row->addWidget(Radio(page, x + "PrintMode", "Print Mode", kPrintModeKeys, kPrintModeTexts, 1));
    auto* size = new QGridLayout;
    size->addWidget(Label(page, "lbl" + x + "Width", "Width"), 0, 0);
    // With prefix "Bmp" this is BmpImgWidth, the size of the picture; BmpWidth from the common
    // block is the size of the paper. The paper size check box switches just the latter, so these
    // boxes stay enabled whatever the print mode.
    size->addWidget(Spin(page, x + "ImgWidth"), 0, 1);
    size->addWidget(Label(page, "lbl" + x + "Height", "Height"), 1, 0);
    size->addWidget(Spin(page, x + "ImgHeight"), 1, 1);
    size->setRowStretch(2, 1);
    row->addLayout(size);
    row->addStretch(1);
    block->addLayout(row);
    block->addStretch(1);
    return page;
}

QWidget* FormBuilder::HtmlPage() {
    auto* page = new QWidget;
    QVBoxLayout* block = CommonBlock(page, "HTML", true, false, false);
    auto* row = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->addWidget(Check(page, "HTMLLeaveImages", "Leave Images after printing"), 0, 0, 1, 2);
    grid->addWidget(Label(page, "lblHTMLPageNumTxt", "Page # text:"), 1, 0);
    grid->addWidget(Edit(page, "HTMLPageText"), 1, 1);
    grid->addWidget(Label(page, QString(), "Filename text:"), 2, 0);
    grid->addWidget(Edit(page, "HTMLPrintFilename"), 2, 1);
    grid->addWidget(Check(page, "HTMLCleanFilename", "'Clean' Filename"), 3, 0, 1, 2);
    grid->addWidget(Label(page, QString(), "Only process files over\r\n'n' bytes long"), 4, 0);
    grid->addWidget(Spin(page, "HTMLMinLen"), 4, 1);
    grid->setRowStretch(5, 1);
    row->addLayout(grid);
    row->addWidget(MarginsPage(page, "HTMLMargin", "lblHTMLMarginsTop", "lblHTMLMarginsBottom"));
    block->addLayout(row);
    QLabel* note =
        Label(page, QString(),
              "N.B. You shoud set the printers for gif, jpg && png to 'NONE' in this setting group, "
              "otherwise these images may not print as part of the HTML file.");
    note->setWordWrap(true);
    block->addWidget(note);
    block->addStretch(1);
    return page;
}

QWidget* FormBuilder::OtherPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    QLabel* text =
        Label(page, QString(),
              "The following file types are supported by Kelvane Pro calling third party software.\r\n"
              "We do not provide technical support for this!");
    text->setWordWrap(true);
    column->addWidget(text);
    // The type word is the prefix of the field names, giving PDFPrinter and PDFMoveDir, then
    // DOCPrinter and DOCMoveDir. There are no file extension or paper boxes here, which is why
    // CommonBlock is not used.
    for (const QString& type : {QString("PDF"), QString("DOC")}) {
        auto* group = new QGroupBox(type, page);
        auto* grid = new QGridLayout(group);
        grid->addWidget(Label(group, QString(), "Printer"), 0, 0);
        grid->addWidget(Printer(group, type + "Printer"), 0, 1);
        grid->addWidget(Label(group, QString(), "Destination dir after printing"), 1, 0);
        grid->addWidget(Folder(group, type + "MoveDir"), 1, 1);
        grid->setColumnStretch(1, 1);
        column->addWidget(group);
    }
    column->addStretch(1);
    return page;
}

void AddPage(QTabWidget* pages, QWidget* page, const char* name, const char* caption, int helpContext) {
    page->setObjectName(name);
    // The number is kept on the page itself, so F1 needs no table that has to follow the order of
    // the tabs.
    page->setProperty(kHelpContext, helpContext);
    pages->addTab(page, caption);
}

// Sets a control's caption, whatever kind of control it is; a page of a page control has its tab text.
void SetCaption(QWidget* widget, const QString& text) {
    // The kinds are tried from the most specific to the tab page, which is a plain widget and can
    // be told just by its parents. Check boxes, radio buttons and push buttons all count as
    // QAbstractButton, and a RadioGroup as QGroupBox, so its title is set here but not its
    // entries.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(LabelText(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (widget->parentWidget() != nullptr) {
        // A tab page sits in the tab widget's stack.
        if (auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget())) {
            tabs->setTabText(tabs->indexOf(widget), text);
        }
    }
}

// The counterpart of SetCaption with the same cases in the same order; a new kind of control has
// to be added to both, or its caption would be read as empty. For a label the result is the text
// as shown, with "&&" already reduced to "&".
QString CaptionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return group->title();
    }
    if (widget->parentWidget() != nullptr) {
        if (auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget())) {
            return tabs->tabText(tabs->indexOf(widget));
        }
    }
    return {};
}

}  // namespace

QStringList SettingDetailsDialog::CaptionKeys() {
    QStringList keys;
    for (const char* key : kCaptionKeys) {
        keys << key;
    }
    for (const char* prefix : kImagePrefixes) {
        for (const char* pattern : kImageCaptionKeys) {
            // arg replaces %1, so "lbl%1Extn" with "Jpg" becomes "lblJpgExtn", the name ImagePage
            // gives the label by way of CommonBlock. The names built there and the patterns must
            // be changed together.
            keys << QString(pattern).arg(prefix);
        }
    }
    return keys;
}

SettingDetailsDialog::Sources SettingDetailsDialog::SystemSources() {
    Sources sources;
    try {
        sources.printers = InstalledPrinters();
    } catch (...) {
        // No spooler to ask: the boxes offer "default" and "NONE", and any name can be typed.
    }
    // Qt can list the fonts only once the application object exists, so this must not be called
    // before that.
    sources.fonts = QFontDatabase::families();
    return sources;
}

SettingDetailsDialog::SettingDetailsDialog(LocaleInfo& locale, SettingsLL& settings, const Sources& sources,
                                           QWidget* parent)
    : QDialog(parent), locale_(locale), settings_(settings) {
    setObjectName("frmSetDet");
    setWindowTitle("Setting Details");
    setProperty(kHelpContext, 200);
    // Set before the controls can react, because the job file notice, the help and the messages of
    // Ok all go through prompts_.
    prompts_ = MessageBoxPrompts(this);
    Build(sources);
    ConnectRules();
    Translate();
    settingPages_->setCurrentIndex(0);
}

void SettingDetailsDialog::Build(const Sources& sources) {
    FormBuilder builder(sources);
    auto* column = new QVBoxLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized by the user. When longer
    // translated captions arrive, the layout enlarges the dialog by itself.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QGridLayout;
    top->addWidget(builder.Label(this, "lblName", "Setting Name"), 0, 0);
    QLineEdit* name = builder.Edit(this, "edtName");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    QPalette navy = name->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    name->setPalette(navy);
    top->addWidget(name, 0, 1);
    top->addWidget(builder.Label(this, "lblPath", "Collection Folder"), 1, 0);
    top->addWidget(builder.Folder(this, "Path"), 1, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(builder.Check(this, "UseJobs", "Use a 'Job' File"));
    checks->addWidget(builder.Check(this, "WriteLogEntry", "Write Log Entry"));
    checks->addStretch(1);
    top->addLayout(checks, 2, 1);
    top->setColumnStretch(1, 1);
    column->addLayout(top);

    settingPages_ = new QTabWidget(this);
    settingPages_->setObjectName("SettingPages");
    // Without scroll buttons the tab bar has to be wide enough for all eleven tabs, and through
    // the fixed size the dialog becomes at least that wide.
    settingPages_->setUsesScrollButtons(false);
    AddPage(settingPages_, builder.EMailPage(), "tsEMail", "EMail", 300);
    AddPage(settingPages_, builder.TifPage(), "tsTif", "Tiff/Fax/SFF", 400);
    AddPage(settingPages_, builder.RtfPage(), "tsRtf", "Rtf", 500);
    AddPage(settingPages_, builder.TxtPage(), "tsTxt", "Txt", 600);
    // The same builder method makes the five image pages, which differ in their prefix alone and
    // share one help number.
    AddPage(settingPages_, builder.ImagePage("Bmp"), "tsBmp", "Bmp", 700);
    AddPage(settingPages_, builder.ImagePage("Jpg"), "tsJpg", "Jpeg", 700);
    AddPage(settingPages_, builder.ImagePage("Gif"), "tsGif", "Gif", 700);
    AddPage(settingPages_, builder.ImagePage("Png"), "tsPng", "Png", 700);
    AddPage(settingPages_, builder.ImagePage("Wmf"), "tsWmf", "Wmf", 700);
    AddPage(settingPages_, builder.HtmlPage(), "tsHTML", "Html", 800);
    AddPage(settingPages_, builder.OtherPage(), "tsOther", "Other", 200);
    column->addWidget(settingPages_, 1);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("btnHelp");
    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("btnOk");
    // Enter presses Ok unless another button has the focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCan");
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, &SettingDetailsDialog::btnHelpClick);
    connect(ok, &QPushButton::clicked, this, &SettingDetailsDialog::btnOkClick);
    // Cancel has nothing to undo: what was typed is held in the controls until WriteTo is called.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* f1 = new QAction(this);
    f1->setShortcut(Qt::Key_F1);
    // The shortcut works wherever the focus is in the dialog. It opens the help for the page in
    // front, for example 400 on the Tiff page, whereas the Help button opens number 200 from any
    // page.
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, [this] { OpenHelp(locale_, CurrentHelpContext(), prompts_); });
    addAction(f1);
}

void SettingDetailsDialog::ConnectRules() {
    // findChild searches the whole tree below the dialog and gives null for an unknown name. The
    // results are used without a test, so a control renamed in FormBuilder must be renamed here as
    // well.
    auto check = [this](const char* name) { return findChild<QCheckBox*>(name); };
    auto widget = [this](const QString& name) { return findChild<QWidget*>(name); };

    QCheckBox* eMail = check("chkEMail");
    QCheckBox* useJobs = check("UseJobs");
    QWidget* pgEml = widget("pgEml");
    // Emails and the job file exclude each other: ticking either box unticks the other. This
    // cannot run in a circle, because the unticked box reports false and its handler then changes
    // no check box. Both may be off together.
    connect(eMail, &QCheckBox::toggled, this, [pgEml, useJobs](bool ticked) {
        pgEml->setEnabled(ticked);
        if (ticked) {
            useJobs->setChecked(false);
        }
    });
    connect(useJobs, &QCheckBox::toggled, this, [this, eMail](bool ticked) {
        if (ticked) {
            eMail->setChecked(false);
            // The signal is toggled and not clicked, so it also comes when code ticks the box, not
            // just when the user does.
            prompts_.message({}, kJobFileText, QMessageBox::Information);
        }
    });
    auto* specific = findChild<QRadioButton*>("EmlUseSpecificDir");
    QWidget* source = widget("EmlSpecificDir");
    connect(specific, &QRadioButton::toggled, source, &QWidget::setEnabled);
    // toggled carries the new state, which goes straight to setEnabled: ticked enables the number
    // box and unticked disables it, while its value stays.
    connect(check("chkLimitPages"), &QCheckBox::toggled, widget("TifLimitPages"), &QWidget::setEnabled);
    for (const char* name : {"TifScaleAbsWidth", "TifScaleXdpi", "TifScaleYdpi"}) {
        connect(check("ScaleToFax"), &QCheckBox::toggled, widget(name), &QWidget::setEnabled);
    }
    // These are the prefixes of the nine pages built with CommonBlock. A new page of that kind has
    // to be added here, or its paper boxes would stay enabled when the paper size is unticked.
    for (const char* x : {"Tif", "Rtf", "Txt", "Bmp", "Jpg", "Gif", "Png", "Wmf", "HTML"}) {
        QCheckBox* paper = check((QString(x) + "PaperSize").toUtf8().constData());
        connect(paper, &QCheckBox::toggled, widget(QString(x) + "Width"), &QWidget::setEnabled);
        connect(paper, &QCheckBox::toggled, widget(QString(x) + "Height"), &QWidget::setEnabled);
        // The width and height boxes are created enabled, so the check box is ticked to match.
        // Left unticked, it would disagree with them until the first click.
        paper->setChecked(true);
    }
    // The design states: the boxes whose check boxes start unticked start disabled.
    pgEml->setEnabled(eMail->isChecked());
    // The connections above pass on changes only, and these check boxes and radio buttons have not
    // changed since they were connected, so the first state has to be set by hand.
    source->setEnabled(specific->isChecked());
    widget("TifLimitPages")->setEnabled(false);
    for (const char* name : {"TifScaleAbsWidth", "TifScaleXdpi", "TifScaleYdpi"}) {
        widget(name)->setEnabled(false);
    }
}

QString SettingDetailsDialog::Text(const char* section, const char* key, const char* defaultText) {
    return Translated(locale_, section, key, defaultText);
}

void SettingDetailsDialog::Translate() {
    // The default of each caption is read from the control itself. This therefore has to run while
    // the controls still show their design texts; a second run would take the translated captions
    // for the defaults.
    auto translate = [this](const QString& key) {
        QWidget* widget = findChild<QWidget*>(key);
        // A key for which the dialog has no control is passed over, so the key list may hold more
        // names than there are controls.
        if (widget == nullptr) {
            return;
        }
        // The arrays are kept in variables because constData points into them and Text needs the
        // bytes until it returns.
        QByteArray name = key.toUtf8();
        // The design caption is the default, as written (a label shows "&&" as "&": put it back).
        QString design = CaptionOf(widget);
        // The label of the cropping page shows "'X' & 'Y'"; the default becomes "'X' && 'Y'"
        // again, as the design wrote it, and SetCaption reduces it once more. Buttons return their
        // text with "&&" still in it, so they need no such step.
        if (qobject_cast<QLabel*>(widget)) {
            design.replace("&", "&&");
        }
        QByteArray fallback = design.toUtf8();
        SetCaption(widget, Text(kSection, name.constData(), fallback.constData()));
    };
    for (const QString& key : CaptionKeys()) {
        translate(key);
    }
    // Entries: the control's name, a point and the entry's key; what is stored stays the entry's position
    // (radio groups) or its untranslated word (TifSkipPages).
    for (RadioGroup* group : findChildren<RadioGroup*>()) {
        for (int i = 0; i < group->Count(); ++i) {
            // For example "grpTifOrientation.Portrait". The title of the group has the control's
            // bare name as its key and was handled by the loop before.
            QByteArray key = (group->objectName() + "." + group->Keys()[i]).toUtf8();
            QByteArray design = group->ItemText(i).toUtf8();
            group->SetItemText(i, Text(kSection, key.constData(), design.constData()));
        }
    }
    auto* skip = findChild<QComboBox*>("TifSkipPages");
    for (int i = 0; i < skip->count(); ++i) {
        // The key is made from the item data, giving "TifSkipPages.odd" for the second item.
        // setItemText changes just the text, so the data is still the untranslated word
        // afterwards.
        QByteArray key = ("TifSkipPages." + skip->itemData(i).toString()).toUtf8();
        QByteArray design = skip->itemText(i).toUtf8();
        skip->setItemText(i, Text(kSection, key.constData(), design.constData()));
    }
}

// A new setting is shown by way of a temporary entry that is given the defaults and then filled in
// like any other.
void SettingDetailsDialog::FillNew() {
    SettingsLLEntry defaults;
    ApplyNewSettingDefaults(defaults, "");
    Fill(defaults);
    auto* font = findChild<QComboBox*>("TxtFontName");
    // The font is chosen after Fill so that this choice is the last one made. The first font of
    // the list is taken; with an empty list there is nothing to choose, and the user is warned.
    if (font->count() == 0) {
        prompts_.message("Warning", "No fonts for current printer!", QMessageBox::Warning);
    } else {
        font->setCurrentIndex(0);
    }
}

void SettingDetailsDialog::Fill(SettingsLLEntry& setting) {
    FillControls(*this, setting);
}

// The opposite direction of Fill. It reads the controls as they stand and checks nothing, so
// callers that need a checked entry run Validate first.
void SettingDetailsDialog::WriteTo(SettingsLLEntry& setting) {
    WriteControls(*this, setting);
}

QStringList SettingDetailsDialog::Validate() {
    // Checked as it would be written, by the same checks as the settings tool's.
    SettingsLLEntry written;
    // The values go to a scratch entry, so a failed check leaves the setting being edited as it
    // was. An empty result means that no check failed.
    WriteTo(written);
    QStringList failed;
    for (const SettingProblem& problem : CheckSetting(written, settings_, edited_)) {
        // A problem with a key is translated under that key, with its own text as the default; one
        // without a key has its text shown unchanged.
        failed << (problem.key.empty() ? QString::fromStdString(problem.text)
                                       : Text("frmMain", problem.key.c_str(), problem.text.c_str()));
    }
    return failed;
}

void SettingDetailsDialog::btnOkClick() {
    QStringList failed = Validate();
    // The problems are shown one after another, not just the first, and the dialog then stays open
    // with the input kept. accept closes it without writing anything, so the caller still has to
    // call WriteTo.
    for (const QString& message : failed) {
        prompts_.message({}, message, QMessageBox::NoIcon);
    }
    if (failed.isEmpty()) {
        accept();
    }
}

void SettingDetailsDialog::btnHelpClick() {
    OpenHelp(locale_, 200, prompts_);
}

int SettingDetailsDialog::CurrentHelpContext() const {
    QWidget* page = settingPages_->currentWidget();
    // 200 is the number the Help button uses, and it is used here when no page is current. A page
    // added without AddPage would lack the property and give 0, not 200.
    return page != nullptr ? page->property(kHelpContext).toInt() : 200;
}
