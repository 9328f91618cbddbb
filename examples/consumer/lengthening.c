/* The lengthening of a 432 MHz element, 4 mm thick, through a 15 mm boom without contact,
   30 mm from the boom's end, with KALMEN's model: the C API. */
#include <kalm/kalm.h>

#include <stdio.h>

int main(void) {
    const kalm_design design = {KALM_INSULATED, 432.0f, 4.0f, 15.0f, 30.0f, 0.0f};
    const kalm_parameters parameters = kalm_kalmen_parameters();
    kalm_correction correction;
    kalm_error error;
    if (kalm_correct(&design, &parameters, &correction, &error) != KALM_OK) {
        fprintf(stderr, "lengthening: %s: %s\n", error.subject, kalm_status_message(error.status));
        return 1;
    }
    printf("lengthening %.2f mm (%.2f %%), kalm %s\n", correction.lengthening_mm,
           correction.lengthening_percent, kalm_version());
    return 0;
}
