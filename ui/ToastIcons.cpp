// The toast's icons: 30 x 30 RGBA PNG files as Base64 text, with the blanks between
// pieces that the decoder skips. Written by tools/toast-icons.py; edit that, not this.
#include "ui/ToastIcons.h"

// 352 bytes of PNG.
const char ToastIcons::Success[]
    = "iVBORw0KGgoAAAANSUhEUgAAAB4AAAAeCAYAAAA7MK6iAAAABmJLR0QA/wD/AP+gvaeTAAABFUlEQVR42mNgGAWDDV"
      "hdclUA4hog3g3Ez4H4PxQ/h4qB5BSobeFqIP6NZBku/BuqVoFS SxOA+DMRFqJjkJ4Eci0tIMNCdFxAjk//UwknkBK"
      "nn6lo8Wei4hyaOCixJAbq+AYk8dXE+PY3BZbaoJl3Him1K+CzuIZMS0EG+2Ax7zySmhp8Fu8m09IQInLFbnwWP0dTD"
      "IrvACDup9BS cAmHz2JkhdeBmAWPYbgsDcGVToi1+DAen5BsKSGLn6P5yAaH5TGkWkooqHcTyiI49IUQkQ13k5qd8F"
      "pOpKUEsxOuAuQzjmB3IKG6VCC3yESxHMQmoUxfTWkl8R2IJ0Pxd6pWEgNWLQ5o Q2BAmz4D2tgb0ObtKKAWAAAYnqW"
      "L+/ROGwAAAABJRU5ErkJggg==        ";

// 330 bytes of PNG.
const char ToastIcons::Info[]
    = "iVBORw0KGgoAAAANSUhEUgAAAB4AAAAeCAYAAAA7MK6iAAAABmJLR0QA/wD/AP+gvaeTAAAA/0lEQVR42mNgGAU4gO"
      "K0zwZA3AzEh4H4ORD/h+LnUDGQnAE1LXQA4uNIFhHCILUOlFjI A8SzSbAQHYP08pBqqQSJvsTnewlSfEoNS5Et5yH"
      "GYoLBG7r+2/+rr/+CMYhNTLATk5AIGgSyEAZAbCJ97oDP4uM0tPg4vnxKlCFkBDUMG2CzuJmKCQoXbsZm8WFiDUje+"
      "v3/mhu/wBjE JsHiw9gsfk6sASALYQDEJsHi59gs/k8Hi/8PKosHLKgP08HiwxRlJwosbqaoAKHAYgOKikwyLT5OcS"
      "VBpsUOFFeLLsu+/i/Z+wOMQWyKq8UBbQgMWNNnQBt7A9q8HfAG/bADAPqv/DyQ 1CIXAAAAAElFTkSuQmCC       "
      " ";

// 321 bytes of PNG.
const char ToastIcons::Error[]
    = "iVBORw0KGgoAAAANSUhEUgAAAB4AAAAeCAYAAAA7MK6iAAAABmJLR0QA/wD/AP+gvaeTAAAA9klEQVR42u2Wuw3CMB"
      "CGM0AGyBiuqC0xAD0lNVt4jAxAxRQuPIoXABcUGF+UICs5P05Y OoT4pb/JnfXpLn5c1/2V0G2/E8EqWAfbYD/bzt8"
      "gJloCZbCJQCVDrvwE2AePBODasLanQgdilbnqB0qlLaAxvK8Bjw2h77bXbKTNwvvx4N35VARADuQm4jIHNhj06ZwHP"
      "a6XJBRiIMhN wE3unKJVxMLgC3RRpjsCA6tSNRg8F0OsMLDO/T8MQISCNQa2pc2zBhGh0/WKgauOBgavhE7+KjBbq9"
      "k2F9tx4rlA2K5M1keC7VlkHQTYRh/WYY91vGUf6H9OL00fvzx+3ATTAAAAAElF TkSuQmCC        ";
