#pragma once
// The names by which the window kit knows the windows of the floors above it: what each floor
// registers (RegisterWindow) and what WindowNamed, ShowWindowNamed, IsWindowLoaded, UnloadWindow
// and ReleaseWindow are given. A window is registered and looked up by these constants only, so
// a name cannot be misspelt on one side; All lists them for the check that each is registered.

namespace WindowNames {

// commsui
inline constexpr char frmAutoOption[] = "frmAutoOption";
inline constexpr char frmMT[] = "frmMT";
inline constexpr char frmTarkel[] = "frmTarkel";
inline constexpr char frmTest[] = "frmTest";
inline constexpr char frmReadRecipe[] = "frmReadRecipe";
inline constexpr char frmSendRecipe[] = "frmSendRecipe";
inline constexpr char frmProperties[] = "frmProperties";
inline constexpr char frmTestConnection[] = "frmTestConnection";
// wizards
inline constexpr char frmConfigureWizard[] = "frmConfigureWizard";
inline constexpr char frmCalibrationWizard[] = "frmCalibrationWizard";
inline constexpr char frmOperatorDisplay[] = "frmOperatorDisplay";
// printing
inline constexpr char frmSearch[] = "frmSearch";
inline constexpr char frmPreview[] = "frmPreview";
inline constexpr char frmRecipePrint[] = "frmRecipePrint";

inline constexpr const char* All[] = {frmAutoOption,      frmMT,
                                      frmTarkel,          frmTest,
                                      frmReadRecipe,      frmSendRecipe,
                                      frmProperties,      frmTestConnection,
                                      frmConfigureWizard, frmCalibrationWizard,
                                      frmOperatorDisplay, frmSearch,
                                      frmPreview,         frmRecipePrint};

} // namespace WindowNames
