#pragma once

#include "baseobjectmask.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ServiceTemplate;

// Service creator "PDO": makes the communication and mapping objects of one or more receive
// or transmit PDOs (plain or MPDO) from the template objects 0x1400/0x1600 and 0x1800/0x1A00,
// set up from the form. The mapping entries themselves are edited in the mapping mask later.
class PDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    static constexpr int maxPdoNumber = 512;

    explicit PDOServiceMaskForm(QWidget *parent = nullptr);
    ~PDOServiceMaskForm() override;

    bool loadData() override;
    // Creates the PDOs; false for a refused number or count, an unreadable template or a
    // declined overwrite (the PDOs made before it stay).
    bool saveData() override;

    // The COB-ID text of a communication object: the pre-defined ones for the first four
    // PDOs of each direction, otherwise disabled.
    static QString cobIdText(quint16 communicationIndex);

public Q_SLOTS:
    // Each time field is enabled exactly while its check box is checked, however it changes.
    void on_cbInhibit_toggled(bool);
    void on_cbEvent_toggled(bool);
    void on_chSyncCounter_toggled(bool);
    void on_cbMapping_activated(int index);
    void on_cbType_activated(int index);
    void on_cbType_currentIndexChanged(int index);

private:
    enum Type { ReceivePDO = 0, TransmitPDO = 1, ReceiveMPDO = 2, TransmitMPDO = 3 };

    void buildWidgets();
    bool isReceive() const;
    void updateEnabling();
    static bool isEnergyBusEdition();
    // Sets up the communication object C and its mapping object C + 0x200 inside the template.
    void preparePdoObjects(ObjectDataBase *templateDb, quint16 communicationIndex, const QString &mapping,
                           int entries, bool inhibit, bool event, bool sync);

    bool typeChosen = false;

    QComboBox *cbType = nullptr;
    QLineEdit *edtNumber = nullptr;
    QSpinBox *spCount = nullptr;
    QLabel *labelMapping = nullptr;
    QComboBox *cbMapping = nullptr;
    QComboBox *cbTranstype = nullptr;
    QCheckBox *cbInhibit = nullptr;
    QSpinBox *spInhits = nullptr;
    QCheckBox *cbEvent = nullptr;
    QSpinBox *spEvent = nullptr;
    QCheckBox *chSyncCounter = nullptr;
    QLineEdit *edtSyncCounter = nullptr;
};
