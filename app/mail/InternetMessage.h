#pragma once
#include <QString>
#include <cstdint>

// One Internet message split into its header part and body, with sixteen
// header fields picked out. The reading is deliberately simple: one field per
// line, continuation lines are not unfolded, values are not decoded.
class InternetMessage {
public:
    // Raises RuntimeError(ObjectErrorBase + 613, "CMessage.CreateFromText",
    // "Invalid message format") when the text has no CR LF CR LF, and the
    // overflow error when the header part is longer than 32,766 characters;
    // either leaves the object as it was. Fields the text does not have keep
    // their earlier values.
    void CreateFromText(const QString& text);
    // Not implemented by design: always the empty text.
    QString CombineMessage() const { return QString(); }

    static constexpr int32_t InvalidFormat = 613;

    QString Headers;     // before the first empty line
    QString MessageBody; // after it
    QString MessageText; // the whole text
    QString Encrypted;
    QString Comments;
    QString Keywords;
    QString References;
    QString InReplyTo;
    QString BCC;
    QString CC;
    QString Sender;
    QString ReplyTo;
    QString Subject;
    QString From;
    QString MessageTo;
    QString MessageID;
    QString SendDate;
    QString Received;
    QString ReturnPath;

    // Characters of MessageText.
    int32_t Size() const { return int32_t(MessageText.size()); }
};
