<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>BtnAction</name>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>In preparation</source>
        <translation>En preparación</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Entregar</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finalizar</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Continue offline</source>
        <translation>Continuar sin conexión</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Si</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>DojoMessage</name>
    <message>
        <source>Transaction started</source>
        <translation>Transacción iniciada</translation>
    </message>
    <message>
        <source>Present card</source>
        <translation>Presenta la tarjeta</translation>
    </message>
    <message>
        <source>Pin entry</source>
        <translation>Ingreso de PIN</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Por favor espera</translation>
    </message>
    <message>
        <source>Remove card</source>
        <translation>Retira la tarjeta</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Connection made</source>
        <translation>Conexión establecida</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>Aprobado</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Rechazado</translation>
    </message>
    <message>
        <source>Signature verification in progress</source>
        <translation>Verificación de firma en progreso</translation>
    </message>
    <message>
        <source>Signature verification process completed</source>
        <translation>Proceso de verificación de firma completado</translation>
    </message>
    <message>
        <source>Signature verification process could not be completed</source>
        <translation>El proceso de verificación de firma no pudo completarse</translation>
    </message>
    <message>
        <source>Unsuccessful</source>
        <translation>No exitoso</translation>
    </message>
    <message>
        <source>Retrying</source>
        <translation>Reintentando</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
</context>
<context>
    <name>LineLimits</name>
    <message>
        <source>The quantity must be from 1 to %1</source>
        <translation>La cantidad debe estar entre 1 y %1</translation>
    </message>
    <message>
        <source>The weight must be from 1 to %1 grams</source>
        <translation>El peso debe estar entre 1 y %1 gramos</translation>
    </message>
    <message>
        <source>The price must be from 0 to %1</source>
        <translation>El precio debe estar entre 0 y %1</translation>
    </message>
    <message>
        <source>A bill of this order is paid: its items can no longer be changed</source>
        <translation>Una cuenta de este pedido está pagada: sus productos ya no se pueden cambiar</translation>
    </message>
    <message>
        <source>This item is paid and can no longer be changed</source>
        <translation>Este producto está pagado y ya no se puede cambiar</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>The restaurant&apos;s data is too large to download</source>
        <translation>Los datos del restaurante son demasiado grandes para descargarlos</translation>
    </message>
    <message>
        <source>Invalid http method</source>
        <translation>Método http invalido</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Ocurrió un error</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Por favor revisa tu conexión a internet</translation>
    </message>
    <message>
        <source>Please confirm that you are not a robot</source>
        <translation>Por favor confirma que no eres un robot</translation>
    </message>
    <message>
        <source>Wrong e-mail or password</source>
        <translation>Correo o contraseña incorrecta</translation>
    </message>
    <message>
        <source>You have used up all your attempts, please try again in 2 minutes</source>
        <translation>Haz usado todos tus intentos, por favor vuelve a intentarlo en 2 minutos</translation>
    </message>
    <message>
        <source>The user is blocked, access denied</source>
        <translation>El usuario esta bloqueado, acceso negado</translation>
    </message>
    <message>
        <source>The session has expired, please re-login the application</source>
        <translation>La sesión ha expirado, por favor vuelve a iniciar sesión</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>No se ha encontrado el artículo, intenta otra vez</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Estamos teniendo problemas técnicos, por favor inténtalo más tarde.</translation>
    </message>
</context>
<context>
    <name>NextBarOrder</name>
    <message>
        <source>The next order of this table could not be created</source>
        <translation>No se ha podido crear el siguiente pedido de esta mesa</translation>
    </message>
</context>
<context>
    <name>OnlineCart</name>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Delivery cost</source>
        <translation>Costo de entrega</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
    <message>
        <source>item</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>items</source>
        <translation>Productos</translation>
    </message>
</context>
<context>
    <name>PayError</name>
    <message>
        <source>The card payment could not be recorded on this till, so it was cancelled at the terminal</source>
        <translation>El pago con tarjeta no se pudo registrar en esta caja, así que se canceló en el terminal</translation>
    </message>
    <message>
        <source>Session expired</source>
        <translation>Sesión expirada</translation>
    </message>
    <message>
        <source>Order is not found or not valid</source>
        <translation>Pedido no encontrado o no válido</translation>
    </message>
    <message>
        <source>Order is locked</source>
        <translation>Pedido bloqueado</translation>
    </message>
    <message>
        <source>Invalid order bill</source>
        <translation>Factura de pedido no válida</translation>
    </message>
    <message>
        <source>Order is already paid</source>
        <translation>El pedido ya está pagado</translation>
    </message>
    <message>
        <source>Partial payment invoice not found</source>
        <translation>Factura de pago parcial no encontrada</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Monto no válido</translation>
    </message>
    <message>
        <source>A card payment of this order is still waiting for the terminal&apos;s answer</source>
        <translation>Un pago con tarjeta de este pedido sigue esperando la respuesta del terminal</translation>
    </message>
    <message>
        <source>The card terminal took a payment for this order: it is recorded as received</source>
        <translation>El terminal de tarjeta cobró un pago de este pedido: queda registrado como recibido</translation>
    </message>
    <message>
        <source>The amount due changed meanwhile: nothing was paid, check it and pay again</source>
        <translation>El importe a pagar ha cambiado: no se ha cobrado nada, revíselo y vuelva a pagar</translation>
    </message>
    <message>
        <source>The customer&apos;s bonus balance changed meanwhile: nothing was paid, check it and pay again</source>
        <translation>El balance de bonificaciones del cliente ha cambiado: no se ha cobrado nada, revíselo y vuelva a pagar</translation>
    </message>
</context>
<context>
    <name>PrintReceiptHelper</name>
    <message>
        <source>Proforma invoice</source>
        <translation>Factura proforma</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Telf.:</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Order:</source>
        <translation>Pedido:</translation>
    </message>
    <message>
        <source>Zone:</source>
        <translation>Zona:</translation>
    </message>
    <message>
        <source>Invoice:</source>
        <translation>Factura:</translation>
    </message>
    <message>
        <source>Waiter:</source>
        <translation>Empleado:</translation>
    </message>
    <message>
        <source>Guests:</source>
        <translation>Comensales:</translation>
    </message>
    <message>
        <source>Customer:</source>
        <translation>Cliente:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Dirección:</translation>
    </message>
    <message>
        <source>Fiscal regime</source>
        <translation>Régimen fiscal</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Código postal</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Guest #</source>
        <translation>Invitado #</translation>
    </message>
    <message>
        <source>Sum:</source>
        <translation>Suma:</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotal:</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Cargo por servicio</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Propina</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Recibido</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>A Gratuity is not included</source>
        <translation>La propina no está incluida</translation>
    </message>
    <message>
        <source>Suggested Gratuity Calculations</source>
        <translation>Cálculos de propina sugeridos</translation>
    </message>
    <message>
        <source>For Your Convenience</source>
        <translation>Para su conveniencia</translation>
    </message>
    <message>
        <source>% is....</source>
        <translation>% es....</translation>
    </message>
    <message>
        <source>-- Please pay your server --</source>
        <translation>-- Por favor, pague a su camarero --</translation>
    </message>
    <message>
        <source>Thank you!</source>
        <translation>Gracias por su visita!</translation>
    </message>
    <message>
        <source>Scan to get digital invoice</source>
        <translation>Escanea para descargar su factura</translation>
    </message>
    <message>
        <source>Scan to pay and get digital invoice</source>
        <translation>Escanea para pagar y/o descargar tu factura</translation>
    </message>
    <message>
        <source>Wifi access:</source>
        <translation>Contraseña Wifi:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Ingresar:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>item</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>items</source>
        <translation>Productos</translation>
    </message>
    <message>
        <source>Pick-up</source>
        <translation>Recoger en tienda</translation>
    </message>
    <message>
        <source>Delivery info:</source>
        <translation>Información de entrega:</translation>
    </message>
    <message>
        <source>Pick-up info:</source>
        <translation>Información para recoger:</translation>
    </message>
    <message>
        <source>Time at the table</source>
        <translation>Tiempo en Mesa</translation>
    </message>
    <message>
        <source>Daily Resume</source>
        <translation>Resumen diario</translation>
    </message>
    <message>
        <source>Couriers report</source>
        <translation>Informe de repartidores</translation>
    </message>
</context>
<context>
    <name>ReservationTexts</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>SettingsFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>StepFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::AboutInfo</name>
    <message>
        <source>Device ID:</source>
        <translation>ID del dispositivo:</translation>
    </message>
</context>
<context>
    <name>quelby::AboutScreen</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
</context>
<context>
    <name>quelby::ActionForm</name>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Select from available options</source>
        <translation>Selecciona una de las opciones disponibles</translation>
    </message>
</context>
<context>
    <name>quelby::BarMenu</name>
    <message>
        <source>Orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Reserva</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Mesas</translation>
    </message>
    <message>
        <source>Online mode</source>
        <translation>En línea</translation>
    </message>
    <message>
        <source>Wait list</source>
        <translation>Lista de espera</translation>
    </message>
</context>
<context>
    <name>quelby::BarcodeScanner</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::CancelOrderForm</name>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente se fue sin pagar</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Invitación del restaurante</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Error del empleado</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Cancel reason</source>
        <translation>Motivo de cancelación</translation>
    </message>
</context>
<context>
    <name>quelby::CartFooter</name>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>¿Está seguro de que desea enviar el pedido a un proveedor externo?</translation>
    </message>
    <message>
        <source>Add product</source>
        <translation>Agregar producto</translation>
    </message>
    <message>
        <source>Cooked</source>
        <translation>Listo para entrega</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Entregar</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Pagar</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>Advertencia: El pedido aún no ha sido enviado a cocina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Are you sure you want to close this order? It will be removed from the list of orders.</source>
        <translation>¿Estás seguro de que quieres cerrar este pedido? Será eliminado de la lista de pedidos.</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Waiting for the channel to confirm whether the order was paid online</source>
        <translation>Esperando a que el canal confirme si el pedido se pagó en línea</translation>
    </message>
    <message>
        <source>Unable to learn from the channel whether the order was paid online</source>
        <translation>No se pudo saber por el canal si el pedido se pagó en línea</translation>
    </message>
</context>
<context>
    <name>quelby::CartSubtotal</name>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Taxes</source>
        <translation>Impuestos</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Cargo por servicio</translation>
    </message>
    <message>
        <source>Bonuses</source>
        <translation>Bonificaciones</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotal</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftAddForm</name>
    <message>
        <source>To better manage your cash flows, please count of cash in the cashbox and open the cash shift</source>
        <translation>Por favor cuenta el efectivo en la caja e inicia el turno</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Opening time</source>
        <translation>Hora de apertura</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Enter an amount, for example 150.50</source>
        <translation>Introduce un importe, por ejemplo 150.50</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftAddScreen</name>
    <message>
        <source>Start cash shift</source>
        <translation>Iniciar turno de caja</translation>
    </message>
</context>
<context>
    <name>quelby::CashShiftCloseForm</name>
    <message>
        <source>Cash balance after the safe drop</source>
        <translation>Saldo de efectivo</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Failed to close the shift</source>
        <translation>No se pudo cerrar el turno</translation>
    </message>
    <message>
        <source>Finish cash shift</source>
        <translation>Terminar turno</translation>
    </message>
    <message>
        <source>Before closing the register shift, close open order(s)</source>
        <translation>Antes de cerrar el turno, cierra los pedidos abiertos</translation>
    </message>
    <message>
        <source>Go to orders</source>
        <translation>Ir a pedidos</translation>
    </message>
    <message>
        <source>Closing time</source>
        <translation>Hora de cierre</translation>
    </message>
    <message>
        <source>Before closing the register shift, conduct a safe drop of cash and leave small money only in the cash register</source>
        <translation>Antes de cerrar el turno, guarda el efectivo en la caja fuerte y deja una pequeña cantidad en la caja registradora</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminar</translation>
    </message>
    <message>
        <source>There is no open cash shift to close.</source>
        <translation>No hay ningún turno de caja abierto que cerrar.</translation>
    </message>
    <message>
        <source>Several open cash shifts match this one; nothing was closed.</source>
        <translation>Varios turnos de caja abiertos coinciden con este; no se ha cerrado ninguno.</translation>
    </message>
</context>
<context>
    <name>quelby::CommentForm</name>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>quelby::CourierDropdown</name>
    <message>
        <source>On foot or by bike</source>
        <translation>A pie o en bicicleta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>En moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>En coche</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Externo</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Sin selección</translation>
    </message>
    <message>
        <source>Choose a courier</source>
        <translation>Selecciona un repartidor</translation>
    </message>
    <message>
        <source>External Courier</source>
        <translation>Repartidor externo</translation>
    </message>
    <message>
        <source>External system</source>
        <translation>Sistema externo</translation>
    </message>
</context>
<context>
    <name>quelby::CourierOrderComment</name>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerAddressForm</name>
    <message>
        <source>Delivery area</source>
        <translation>Área de entrega</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>Address #</source>
        <translation>Dirección #</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Ciudad</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Provincia</translation>
    </message>
    <message>
        <source>Address line 1</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Address line 2</source>
        <translation>Detalles de dirección</translation>
    </message>
    <message>
        <source>Zip</source>
        <translation>Código Postal</translation>
    </message>
    <message>
        <source>Comment for the courier</source>
        <translation>Comentario para el repartidor</translation>
    </message>
    <message>
        <source>Address search</source>
        <translation>Buscar dirección</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerForm</name>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Apellido</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>Fecha de nacimiento</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Genero</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Hombre</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Mujer</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Name or Company name</source>
        <translation>Nombre o empresa</translation>
    </message>
    <message>
        <source>Document type</source>
        <translation>Tipo de documento</translation>
    </message>
    <message>
        <source>Document number</source>
        <translation>Número de documento</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Código postal</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Información inválida</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <translation>Número de identificación fiscal</translation>
    </message>
    <message>
        <source>Local customer</source>
        <translation>Cliente Nacional</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Passport</source>
        <translation>Pasaporte</translation>
    </message>
    <message>
        <source>Official ID</source>
        <translation>Documento oficial de identificación expedido por el país o territorio de residencia</translation>
    </message>
    <message>
        <source>Residence certificate</source>
        <translation>Certificado de residencia</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro documento probatorio</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Formulario inválido</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>document type</comment>
        <translation>NIF-IVA</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerHistory</name>
    <message>
        <source>Customer’s purchase reports will appear here</source>
        <translation>Tus historial de ventas aparecerá aquí</translation>
    </message>
    <message>
        <source>Overall sum</source>
        <translation>Suma</translation>
    </message>
    <message>
        <source>Personal discount</source>
        <translation>Descuento personal</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerInfo</name>
    <message>
        <source>Back</source>
        <translation>Regresa</translation>
    </message>
    <message>
        <source>No data found</source>
        <translation>No se ha encontrado información</translation>
    </message>
    <message>
        <source>Unbind</source>
        <translation>Desvincular</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Bonus card number</source>
        <translation>Número de tarjeta</translation>
    </message>
    <message>
        <source>Bonus balance</source>
        <translation>Balance de bonificaciones</translation>
    </message>
    <message>
        <source>Client&apos;s address</source>
        <translation>Dirección del cliente</translation>
    </message>
    <message>
        <source>Bonuses</source>
        <translation>Bonificaciones</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Customer group</source>
        <translation>Grupo de clientes</translation>
    </message>
    <message>
        <source>Contacts</source>
        <translation>Contactos</translation>
    </message>
    <message>
        <source>Date of birth</source>
        <translation>Fecha de nacimiento</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Genero</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Hombre</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Mujer</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Name or Company name</source>
        <translation>Nombre o empresa</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <translation>Número de identificación fiscal</translation>
    </message>
    <message>
        <source>Passport</source>
        <translation>Pasaporte</translation>
    </message>
    <message>
        <source>Official ID</source>
        <translation>Documento oficial de identificación expedido por el país o territorio de residencia</translation>
    </message>
    <message>
        <source>Residence certificate</source>
        <translation>Certificado de residencia</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro documento probatorio</translation>
    </message>
    <message>
        <source>Local customer</source>
        <translation>Cliente Nacional</translation>
    </message>
    <message>
        <source>Document type</source>
        <translation>Tipo de documento</translation>
    </message>
    <message>
        <source>Document number</source>
        <translation>Número de documento</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Fiscal regime</source>
        <translation>Régimen fiscal</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Código postal</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>document type</comment>
        <translation>NIF-IVA</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerList</name>
    <message>
        <source>New customer</source>
        <translation>Nuevo cliente</translation>
    </message>
    <message>
        <source>No data found</source>
        <translation>No se ha encontrado información</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Intenta de nuevo</translation>
    </message>
    <message>
        <source>Add a new one</source>
        <translation>Crea uno nuevo</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerSearchForm</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>quelby::CustomerTabs</name>
    <message>
        <source>Personal data</source>
        <translation>Datos personales</translation>
    </message>
    <message>
        <source>Delivery info</source>
        <translation>Información de reparto</translation>
    </message>
    <message>
        <source>Fiscal data</source>
        <translation>Información fiscal</translation>
    </message>
    <message>
        <source>Additional info</source>
        <translation>Información adicional</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Seleccionar</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddress</name>
    <message>
        <source>Add address</source>
        <translation>Agregar dirección</translation>
    </message>
    <message>
        <source>Client&apos;s address</source>
        <translation>Dirección del cliente</translation>
    </message>
    <message>
        <source>Delivery address</source>
        <translation>Dirección de entrega</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddressForm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Formulario inválido</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryAddressItem</name>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
</context>
<context>
    <name>quelby::DeliveryDetails</name>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
    <message>
        <source>Courier</source>
        <translation>Repartidor</translation>
    </message>
    <message>
        <source>Delivery details</source>
        <translation>Detalles de entrega</translation>
    </message>
    <message>
        <source>Delivery time</source>
        <translation>Tiempo de entrega</translation>
    </message>
    <message>
        <source>Choose a courier</source>
        <translation>Selecciona un repartidor</translation>
    </message>
    <message>
        <source>External Courier</source>
        <translation>Repartidor externo</translation>
    </message>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>¿Está seguro de que desea enviar el pedido a un proveedor externo?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
</context>
<context>
    <name>quelby::DismissibleItem</name>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>quelby::ErrorScreen</name>
    <message>
        <source>We need to resync the data to update the app, please wait a few minutes.</source>
        <translation>Necesitamos sincronizar la base de datos, por favor espere unos minutos.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>These records could not be read from the damaged file and were not carried over:</source>
        <translation>Estos registros no se pudieron leer del archivo dañado y no se han trasladado:</translation>
    </message>
    <message>
        <source>The whole file</source>
        <translation>El archivo entero</translation>
    </message>
    <message>
        <source>%1: rows not written: %2</source>
        <translation>%1: filas no escritas: %2</translation>
    </message>
    <message>
        <source>%1: rows %2 to %3</source>
        <translation>%1: filas de la %2 a la %3</translation>
    </message>
    <message>
        <source>%1: rows from %2 on</source>
        <translation>%1: filas desde la %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
</context>
<context>
    <name>quelby::ExternalOrderActions</name>
    <message>
        <source>The channel did not confirm the action; it may have taken it. The buttons show what it allows now</source>
        <translation>El canal no confirmó la acción; puede que la haya realizado. Los botones muestran lo que permite ahora</translation>
    </message>
    <message>
        <source>Unable to retrieve available actions for order</source>
        <translation>No se pueden recuperar las acciones disponibles para el pedido</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Intenta de nuevo</translation>
    </message>
</context>
<context>
    <name>quelby::FastPayment</name>
    <message>
        <source>Pay with card</source>
        <translation>Pagar con tarjeta</translation>
    </message>
    <message>
        <source>Pay with cash</source>
        <translation>Pagar con efectivo</translation>
    </message>
    <message>
        <source>Close without payment</source>
        <translation>Cerrar sin pago</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>Advertencia: El pedido aún no ha sido enviado a cocina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
</context>
<context>
    <name>quelby::FastPaymentConfirm</name>
    <message>
        <source>Are you sure you wish to pay </source>
        <translation>¿Estas seguro de que deseas pagar </translation>
    </message>
    <message>
        <source> with card?</source>
        <translation> con tarjeta?</translation>
    </message>
    <message>
        <source> with cash?</source>
        <translation> con efectivo?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente se fue sin pagar</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Invitación del restaurante</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Error del empleado</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno de caja cerrado</translation>
    </message>
    <message>
        <source>Dojo payment</source>
        <translation>Pago Dojo</translation>
    </message>
</context>
<context>
    <name>quelby::FiscalRegimeDropdown</name>
    <message>
        <source>Fiscal regime</source>
        <translation>Régimen fiscal</translation>
    </message>
</context>
<context>
    <name>quelby::FormPlacesAutocomplete</name>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>No delivery to the address</source>
        <translation>No hay entrega a la dirección</translation>
    </message>
    <message>
        <source>Unable to determine delivery area</source>
        <translation>No se puede determinar el área de entrega</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsButton</name>
    <message>
        <source>Functions</source>
        <translation>Funciones</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsList</name>
    <message>
        <source>Add transaction</source>
        <translation>Agregar transacción</translation>
    </message>
    <message>
        <source>Finish shift</source>
        <translation>Terminar turno</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Cash shift</source>
        <translation>Corte de caja</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Reserva</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Finish cash shift</source>
        <translation>Terminar turno</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Add new reservation</source>
        <translation>Añadir nueva reserva</translation>
    </message>
    <message>
        <source>Open cash drawer</source>
        <translation>Abrir caja</translation>
    </message>
    <message>
        <source>Couriers report</source>
        <translation>Informe de repartidores</translation>
    </message>
    <message>
        <source>Order history</source>
        <translation>Historial de pedidos</translation>
    </message>
    <message>
        <source>Print statistics</source>
        <translation>Imprimir estadísticas</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsOnline</name>
    <message>
        <source>Online ordering</source>
        <translation>Pedidos en línea</translation>
    </message>
    <message>
        <source>Disable online ordering</source>
        <translation>Desactivar pedidos en línea</translation>
    </message>
    <message>
        <source>Enable online ordering</source>
        <translation>Activar pedidos en línea</translation>
    </message>
    <message>
        <source>The server did not confirm the change; it may have taken it. The button shows what the server holds now</source>
        <translation>El servidor no confirmó el cambio; puede que lo haya aplicado. El botón muestra lo que tiene el servidor ahora</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsScreen</name>
    <message>
        <source>Functions</source>
        <translation>Funciones</translation>
    </message>
</context>
<context>
    <name>quelby::FunctionsSync</name>
    <message>
        <source>Sync settings</source>
        <translation>Sincronizar configuración</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Estamos teniendo problemas técnicos, por favor inténtalo más tarde.</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryApiScreen</name>
    <message>
        <source>Order history</source>
        <translation>Historial de pedidos</translation>
    </message>
    <message>
        <source>No orders found</source>
        <translation>No hay pedidos</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryFilter</name>
    <message>
        <source>All orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Efectivo</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Tarjeta</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Reembolsos</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryList</name>
    <message>
        <source>No receipts</source>
        <translation>Sin tickets</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryListItem</name>
    <message>
        <source>Paid</source>
        <translation>Pagado</translation>
    </message>
    <message>
        <source>Closed without payment</source>
        <translation>Cerrar sin pago</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelada</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryPeriod</name>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceipt</name>
    <message>
        <source>No data found</source>
        <translation>No se ha encontrado información</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Regresa</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo de pedido</translation>
    </message>
    <message>
        <source>On foot or by bike</source>
        <translation>A pie o en bicicleta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>En moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>En coche</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Externo</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Sin selección</translation>
    </message>
    <message>
        <source>Courier type</source>
        <translation>Tipo de repartidor</translation>
    </message>
    <message>
        <source>Courier</source>
        <translation>Repartidor</translation>
    </message>
    <message>
        <source>External system</source>
        <translation>Sistema externo</translation>
    </message>
    <message>
        <source>Waiter</source>
        <translation>Empleado</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Delivery address</source>
        <translation>Dirección de entrega</translation>
    </message>
    <message>
        <source>Opened at</source>
        <translation>Abierto de</translation>
    </message>
    <message>
        <source>Printed at</source>
        <translation>Impreso en:</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Pick-up time</source>
        <translation>Hora para recoger</translation>
    </message>
    <message>
        <source>Receipt is closed</source>
        <translation>Ticket cerrado</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Number of guests</source>
        <translation>Número de comensales</translation>
    </message>
    <message>
        <source>TBAI:</source>
        <translation>TBAI:</translation>
    </message>
    <message>
        <source>Sum:</source>
        <translation>Suma:</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotal</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Service charge</source>
        <translation>Cargo por servicio</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Propina</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Pago</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente se fue sin pagar</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Invitación del restaurante</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Error del empleado</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno de efectivo cerrado</translation>
    </message>
    <message>
        <source>Waste</source>
        <translation>Merma</translation>
    </message>
    <message>
        <source>No reason</source>
        <translation>Sin razón</translation>
    </message>
    <message>
        <source>Closed without payment</source>
        <translation>Cerrar sin pago</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelada</translation>
    </message>
    <message>
        <source>Do you want to cancel this order and refund payment?</source>
        <translation>¿Quieres cancelar este pedido y reembolsar el pago?</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptCartHeader</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Precio</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotal</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptPaymentRow</name>
    <message>
        <source>This returns the whole card payment of %1; %2 will then be due</source>
        <translation>Esto devuelve todo el pago con tarjeta de %1; después quedarán %2 por pagar</translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Pagado</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelada</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>Dojo refund</source>
        <translation>Reembolso Dojo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>The terminal approved the refund, but its payment was not found: it is not recorded.</source>
        <translation>El terminal aprobó el reembolso, pero no se encontró su pago: no se ha registrado.</translation>
    </message>
</context>
<context>
    <name>quelby::HistoryReceiptPrint</name>
    <message>
        <source>Print the receipt</source>
        <translation>Imprimir ticket</translation>
    </message>
    <message>
        <source>Print a detailed receipt</source>
        <translation>Imprimir ticket completo</translation>
    </message>
    <message>
        <source>Send to email</source>
        <translation>Enviar por email</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenBarMenu</name>
    <message>
        <source>Order history</source>
        <translation>Historial de pedidos</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenFilter</name>
    <message>
        <source>Order type</source>
        <translation>Tipo de pedido</translation>
    </message>
    <message>
        <source>All orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Status board</source>
        <translation>Tablero de estado</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenForm</name>
    <message>
        <source>The kitchen ticket failed</source>
        <translation>Falló el ticket de cocina</translation>
    </message>
    <message>
        <source>The kitchen ticket may have printed</source>
        <translation>Puede que el ticket de cocina se haya impreso</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>No se ha encontrado el artículo, intenta otra vez</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Ha ocurrido un error, intentar otra vez</translation>
    </message>
</context>
<context>
    <name>quelby::KitchenPage</name>
    <message>
        <source>All orders are completed</source>
        <translation>Todos los pedidos terminados</translation>
    </message>
</context>
<context>
    <name>quelby::ListCutNote</name>
    <message>
        <source>The list is too long: only its first %1 entries are shown.</source>
        <translation>La lista es demasiado larga: solo se muestran sus primeras %1 entradas.</translation>
    </message>
</context>
<context>
    <name>quelby::LockTime</name>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
    <message>
        <source>sec(s)</source>
        <translation>segundo(s)</translation>
    </message>
</context>
<context>
    <name>quelby::LoginForm</name>
    <message>
        <source>You don&apos;t have access to any restaurants</source>
        <translation>No tienes acceso a ningún restaurante</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Enter your data to access your account</source>
        <translation>Ingresa tus datos para poder entrar a tu cuenta</translation>
    </message>
    <message>
        <source>Enter your email</source>
        <translation>Ingresa tu correo electrónico</translation>
    </message>
    <message>
        <source>Enter your password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Ingresar</translation>
    </message>
</context>
<context>
    <name>quelby::LoginScreen</name>
    <message>
        <source>Start cash shift</source>
        <translation>Iniciar turno de caja</translation>
    </message>
    <message>
        <source>Start shift</source>
        <translation>Empezar turno</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Your session has ended; sign in again</source>
        <translation>Tu sesión ha terminado; vuelve a iniciar sesión</translation>
    </message>
</context>
<context>
    <name>quelby::MenuAddForm</name>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotal:</translation>
    </message>
    <message>
        <source>Add to the order</source>
        <translation>Agregar al pedido</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Precio personalizado</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>%1 category must have %2 option(s) selected.</source>
        <translation>La categoría %1 debe tener %2 opción(es) seleccionada(s).</translation>
    </message>
</context>
<context>
    <name>quelby::MenuAddScreen</name>
    <message>
        <source>Modifiers</source>
        <translation>Opciones</translation>
    </message>
</context>
<context>
    <name>quelby::MenuApiScreen</name>
    <message>
        <source>options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Out of stock</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>In stock</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menú</translation>
    </message>
</context>
<context>
    <name>quelby::MenuHeader</name>
    <message>
        <source>Promotions</source>
        <translation>Promociones</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
    <message>
        <source>All products</source>
        <translation>Todos los productos</translation>
    </message>
</context>
<context>
    <name>quelby::MenuKeypadPrompt</name>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
</context>
<context>
    <name>quelby::MenuModifiers</name>
    <message>
        <source>Extra</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Maximum: </source>
        <translation>Máximo: </translation>
    </message>
</context>
<context>
    <name>quelby::MenuOptionCategories</name>
    <message>
        <source>No category</source>
        <translation>Sin categoría</translation>
    </message>
</context>
<context>
    <name>quelby::MenuPick</name>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Precio personalizado</translation>
    </message>
    <message>
        <source>Modifiers</source>
        <translation>Opciones</translation>
    </message>
</context>
<context>
    <name>quelby::MenuPriceForm</name>
    <message>
        <source>Price of the dish</source>
        <translation>Precio del plato</translation>
    </message>
</context>
<context>
    <name>quelby::MenuScreen</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>All products</source>
        <translation>Todos los productos</translation>
    </message>
    <message>
        <source>Back to order</source>
        <translation>Regresar al pedido</translation>
    </message>
    <message>
        <source>Promotions and bonuses</source>
        <translation>Promociones y bonos</translation>
    </message>
</context>
<context>
    <name>quelby::MenuWeightForm</name>
    <message>
        <source>Weight of the dish in grams</source>
        <translation>Peso del plato en gramos</translation>
    </message>
</context>
<context>
    <name>quelby::NetworkFailure</name>
    <message>
        <source>Login</source>
        <translation>Ingresar</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Intentar de nuevo</translation>
    </message>
    <message>
        <source>The server did not confirm the action; it may have taken it. The order shows what the server holds now</source>
        <translation>El servidor no confirmó la acción; puede que la haya realizado. El pedido muestra lo que el servidor tiene ahora</translation>
    </message>
    <message>
        <source>The server did not confirm the action; it may have taken it. The list shows what the server holds now</source>
        <translation>El servidor no confirmó la acción; puede que la haya realizado. La lista muestra lo que el servidor tiene ahora</translation>
    </message>
</context>
<context>
    <name>quelby::NewOrderDropdown</name>
    <message>
        <source>New order</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
</context>
<context>
    <name>quelby::NoOrder</name>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
    <message>
        <source>The order not found</source>
        <translation>No se encontró el pedido</translation>
    </message>
    <message>
        <source>The information may be out of date, please get back and try again</source>
        <translation>La información puede estar desactualizada, por favor regresa e intenta de nuevo</translation>
    </message>
</context>
<context>
    <name>quelby::NotificationToast</name>
    <message>
        <source>Start of user shift</source>
        <translation>Inicio del turno del usuario</translation>
    </message>
    <message>
        <source>End of user shift</source>
        <translation>Fin del turno del usuario</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Reserva</translation>
    </message>
    <message>
        <source>New online reservation</source>
        <translation>Nueva reserva en línea</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>El plato esta listo</translation>
    </message>
</context>
<context>
    <name>quelby::NotificationsList</name>
    <message>
        <source>Notifications</source>
        <translation>Notificaciones</translation>
    </message>
    <message>
        <source>The list is empty</source>
        <translation>La lista está vacía</translation>
    </message>
    <message>
        <source>Start of user shift</source>
        <translation>Inicio del turno del usuario</translation>
    </message>
    <message>
        <source>End of user shift</source>
        <translation>Fin del turno del usuario</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Reserva</translation>
    </message>
    <message>
        <source>New online reservation</source>
        <translation>Nueva reserva en línea</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>El plato esta listo</translation>
    </message>
</context>
<context>
    <name>quelby::OrderActionButton</name>
    <message>
        <source>External Courier</source>
        <translation>Repartidor externo</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Entregar</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Proceed to payment</source>
        <translation>Proceder al pago</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>Advertencia: El pedido aún no ha sido enviado a cocina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Are you sure you want to send the order to an external courier provider?</source>
        <translation>¿Está seguro de que desea enviar el pedido a un proveedor externo?</translation>
    </message>
    <message>
        <source>The courier service did not confirm the hand-over; it may have taken the order. The order stays with the external courier</source>
        <translation>El servicio de reparto no confirmó la entrega; puede que haya aceptado el pedido. El pedido queda con el repartidor externo</translation>
    </message>
</context>
<context>
    <name>quelby::OrderActions</name>
    <message>
        <source> Receipt comment</source>
        <translation> Comentario en el ticket</translation>
    </message>
    <message>
        <source>How many people to split the bill into?</source>
        <translation>¿Entre cuántas personas se va a dividir la cuenta?</translation>
    </message>
    <message>
        <source>Which dishes would you like to pay for?</source>
        <translation>¿Por cuáles platos te gustaría pagar?</translation>
    </message>
    <message>
        <source>Leave a comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Change table</source>
        <translation>Cambiar mesa</translation>
    </message>
    <message>
        <source>Change the order type</source>
        <translation>Cambiar tipo de pedido</translation>
    </message>
    <message>
        <source>Change guest count</source>
        <translation>Cambiar número de comensales</translation>
    </message>
    <message>
        <source>Change waiter</source>
        <translation>Cambiar empleado</translation>
    </message>
    <message>
        <source>Split the order</source>
        <translation>Dividir el pedido</translation>
    </message>
    <message>
        <source>Delete split</source>
        <translation>Cancelar división</translation>
    </message>
    <message>
        <source>Partial payment</source>
        <translation>Pago parcial</translation>
    </message>
    <message>
        <source>Print all</source>
        <translation>Imprimir todos</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>Unsold goods disposal</source>
        <translation>Merma</translation>
    </message>
    <message>
        <source>Clear order</source>
        <translation>Limpiar pedido</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo de pedido</translation>
    </message>
    <message>
        <source>Number of guests</source>
        <translation>Número de comensales</translation>
    </message>
    <message>
        <source>By dishes</source>
        <translation>Por productos</translation>
    </message>
    <message>
        <source>Equally</source>
        <translation>Partes iguales</translation>
    </message>
    <message>
        <source>Choose a waiter</source>
        <translation>Selecciona un empleado</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>Advertencia: El pedido aún no ha sido enviado a cocina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
</context>
<context>
    <name>quelby::OrderAgeCell</name>
    <message>
        <source>hour(s)</source>
        <translation>hora(s)</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
</context>
<context>
    <name>quelby::OrderAppBar</name>
    <message>
        <source>Orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Mesas</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>TPV</translation>
    </message>
</context>
<context>
    <name>quelby::OrderBar</name>
    <message>
        <source>Orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Takeout</source>
        <translation>Para llevar</translation>
    </message>
</context>
<context>
    <name>quelby::OrderCard</name>
    <message>
        <source>Serving #</source>
        <translation>Servicio #</translation>
    </message>
</context>
<context>
    <name>quelby::OrderCourierScreen</name>
    <message>
        <source>Order created</source>
        <translation>Pedido creado</translation>
    </message>
    <message>
        <source>Order processed</source>
        <translation>Pedido procesado</translation>
    </message>
    <message>
        <source>Mark as Delivering</source>
        <translation>Marcar como en entrega</translation>
    </message>
    <message>
        <source>Mark as Delivering?</source>
        <translation>¿Marcar como en entrega?</translation>
    </message>
    <message>
        <source>Mark as Delivered</source>
        <translation>Marcar como entregado</translation>
    </message>
    <message>
        <source>Mark as Delivered?</source>
        <translation>¿Marcar como entregado?</translation>
    </message>
    <message>
        <source>Order delivered</source>
        <translation>Pedido entregado</translation>
    </message>
    <message>
        <source>Order processing</source>
        <translation>Procesando pedido</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Si</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
</context>
<context>
    <name>quelby::OrderDeliveryTime</name>
    <message>
        <source>in</source>
        <translation>después</translation>
    </message>
    <message>
        <source>ago</source>
        <translation>hace</translation>
    </message>
</context>
<context>
    <name>quelby::OrderDropdown</name>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>Create new</source>
        <translation>Crear nuevo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::OrderFailure</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::OrderFilter</name>
    <message>
        <source>All orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>En route</source>
        <translation>En ruta</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Externo</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemAction</name>
    <message>
        <source>Start</source>
        <translation>Empezar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>Do you want to cancel this dish?</source>
        <translation>¿Quieres cancelar este plato?</translation>
    </message>
    <message>
        <source>Start cooking</source>
        <translation>Empezar a cocinar</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemActionConfirm</name>
    <message>
        <source>Cancel dish</source>
        <translation>Cancelar plato</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItemForm</name>
    <message>
        <source>Hide</source>
        <translation>Esconder</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Promotion: </source>
        <translation>Promoción: </translation>
    </message>
    <message>
        <source>Sent to kitchen (uneditable)</source>
        <translation>Enviar a cocina (no editable)</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Custom price</source>
        <translation>Precio personalizado</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>The dish is being cooked</source>
        <translation>El plato se está cocinando</translation>
    </message>
    <message>
        <source>The dish is ready</source>
        <translation>El plato está listo</translation>
    </message>
    <message>
        <source>The dish is delivered</source>
        <translation>El plato se ha entregado</translation>
    </message>
    <message>
        <source>The dish is canceled by the kitchen</source>
        <translation>El plato ha sido cancelado por la cocina</translation>
    </message>
    <message>
        <source>(Uneditable)</source>
        <translation>(no editable)</translation>
    </message>
    <message>
        <source>Modifiers</source>
        <translation>Opciones</translation>
    </message>
</context>
<context>
    <name>quelby::OrderItems</name>
    <message>
        <source>Order information</source>
        <translation>Información del pedido</translation>
    </message>
</context>
<context>
    <name>quelby::OrderListHeader</name>
    <message>
        <source>Created</source>
        <translation>Creado</translation>
    </message>
    <message>
        <source>Delivery time</source>
        <translation>Tiempo de entrega</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Pedido</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estatus</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
</context>
<context>
    <name>quelby::OrderMapBtn</name>
    <message>
        <source>Unable to launch </source>
        <translation>No se puede abrir </translation>
    </message>
    <message>
        <source>Get way</source>
        <translation>Ver en mapa</translation>
    </message>
</context>
<context>
    <name>quelby::OrderScreen</name>
    <message>
        <source>Client is not selected</source>
        <translation>Advertencia: No se ha asignado ningún cliente a este pedido</translation>
    </message>
    <message>
        <source>Order has not been sent to the kitchen yet</source>
        <translation>Advertencia: El pedido aún no ha sido enviado a cocina</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Delivery to the specified address is not available.</source>
        <translation>La entrega a la dirección especificada no está disponible.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::OrderStatusBox</name>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>Preparation</source>
        <translation>Preparación</translation>
    </message>
    <message>
        <source>Ready to pay</source>
        <translation>Listo para pagar</translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Pagado</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>En route</source>
        <translation>En ruta</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
</context>
<context>
    <name>quelby::OrderTypeDropdown</name>
    <message>
        <source>All orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Order type</source>
        <translation>Tipo de pedido</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersApiScreen</name>
    <message>
        <source>No orders found</source>
        <translation>No hay pedidos</translation>
    </message>
    <message>
        <source>Pending orders</source>
        <translation>Pedidos pendientes:</translation>
    </message>
    <message>
        <source>Active tables</source>
        <translation>Mesas activas:</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Pick-up order</source>
        <translation>Pedido para recoger</translation>
    </message>
    <message>
        <source>no items</source>
        <translation>no hay artículos</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 artículo</translation>
    </message>
    <message>
        <source> items</source>
        <translation> artículos</translation>
    </message>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>Pending payment</source>
        <translation>Pago pendiente</translation>
    </message>
    <message>
        <source>person</source>
        <translation>persona</translation>
    </message>
    <message>
        <source>pendng</source>
        <comment>several orders</comment>
        <translation>pendientes</translation>
    </message>
    <message>
        <source>pendng</source>
        <comment>one order</comment>
        <translation>pendiente</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersCourierScreen</name>
    <message>
        <source>Orders</source>
        <translation>Pedidos</translation>
    </message>
    <message>
        <source>Order history</source>
        <translation>Historial de pedidos</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Creado</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>Procesado</translation>
    </message>
    <message>
        <source>Ready to delivery</source>
        <translation>Listo para entrega</translation>
    </message>
    <message>
        <source>Delivering</source>
        <translation>En entrega</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Procesando</translation>
    </message>
    <message>
        <source>No orders found</source>
        <translation>No hay pedidos</translation>
    </message>
    <message>
        <source>Customer’s purchase reports will appear here</source>
        <translation>Tus historial de ventas aparecerá aquí</translation>
    </message>
</context>
<context>
    <name>quelby::OrdersScreen</name>
    <message>
        <source>Your orders will be here</source>
        <translation>Tus pedidos aparecerán aquí</translation>
    </message>
    <message>
        <source>Previous days</source>
        <translation>Días anteriores</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
</context>
<context>
    <name>quelby::PartPaymentForm</name>
    <message>
        <source>Proceed to payment</source>
        <translation>Proceder al pago</translation>
    </message>
</context>
<context>
    <name>quelby::PassForm</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos.</translation>
    </message>
    <message>
        <source>Invalid pin</source>
        <translation>Pin incorrecto</translation>
    </message>
</context>
<context>
    <name>quelby::PassGate</name>
    <message>
        <source>Enter authorization PIN</source>
        <translation>Ingresar PIN de autorización</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentBlock</name>
    <message>
        <source>Payment</source>
        <translation>Pago</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Efectivo</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Tarjeta</translation>
    </message>
    <message>
        <source>Bill request</source>
        <translation>Cuenta</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentDiscount</name>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentDojo</name>
    <message>
        <source>The card payment could not be written down; nothing was sent to the terminal: %1</source>
        <translation>No se pudo registrar el pago con tarjeta; no se envió nada al terminal: %1</translation>
    </message>
    <message>
        <source>Send transaction to terminal...</source>
        <translation>Enviar transacción al terminal...</translation>
    </message>
    <message>
        <source>Get transaction details...</source>
        <translation>Obtener detalles de la transacción...</translation>
    </message>
    <message>
        <source>The POS is offline. Check your network and try again or continue without terminal.</source>
        <translation>El POS está desconectado. Verifica tu red e intenta de nuevo o continúa sin terminal.</translation>
    </message>
    <message>
        <source>Unable to send transaction to terminal</source>
        <translation>No se puede enviar la transacción al terminal</translation>
    </message>
    <message>
        <source>Invalid terminal credentials</source>
        <translation>Credenciales de terminal inválidas</translation>
    </message>
    <message>
        <source>Proceed with the order payment without terminal?</source>
        <translation>¿Proceder con el pago del pedido sin terminal?</translation>
    </message>
    <message>
        <source>Please, verify signature.</source>
        <translation>Por favor, verifica la firma.</translation>
    </message>
    <message>
        <source>Transaction is timed out.</source>
        <translation>La transacción ha excedido el tiempo límite.</translation>
    </message>
    <message>
        <source>Terminal message: </source>
        <translation>Mensaje del terminal: </translation>
    </message>
    <message>
        <source>An error occurred: </source>
        <translation>Ocurrió un error: </translation>
    </message>
    <message>
        <source>Transaction has not been successful.</source>
        <translation>La transacción no ha sido exitosa.</translation>
    </message>
    <message>
        <source>Transaction has been successful.</source>
        <translation>La transacción ha sido exitosa.</translation>
    </message>
    <message>
        <source>Signature accepted?</source>
        <translation>Firma aceptada?</translation>
    </message>
    <message>
        <source>Please, choose the transaction result.</source>
        <translation>Por favor, elige el resultado de la transacción.</translation>
    </message>
    <message>
        <source>Transaction successful?</source>
        <translation>¿Transacción exitosa?</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Unsuccessful</source>
        <translation>No exitoso</translation>
    </message>
    <message>
        <source>Successful</source>
        <translation>Exitoso</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Si</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentForm</name>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes, charged</source>
        <translation>Sí, cobrado</translation>
    </message>
    <message>
        <source>Cancel it at the terminal</source>
        <translation>Cancelarlo en el terminal</translation>
    </message>
    <message>
        <source>A card payment of %1 was started at terminal %2 at %3 and its answer was lost. Check the terminal: was it charged?</source>
        <translation>Un pago con tarjeta de %1 se inició en el terminal %2 a las %3 y se perdió su respuesta. Compruebe el terminal: ¿se cobró?</translation>
    </message>
    <message>
        <source>Waiting for the card payment of %1 started at terminal %2 at %3.</source>
        <translation>Esperando el pago con tarjeta de %1 iniciado en el terminal %2 a las %3.</translation>
    </message>
    <message>
        <source>Dojo payment</source>
        <translation>Pago Dojo</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Subtotal:</source>
        <translation>Subtotal:</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Propina</translation>
    </message>
    <message>
        <source>Discount</source>
        <translation>Descuento</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Pagar</translation>
    </message>
    <message>
        <source>Close without payment</source>
        <translation>Cerrar sin pago</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Guest left</source>
        <translation>Cliente se fue sin pagar</translation>
    </message>
    <message>
        <source>On the house</source>
        <translation>Invitación del restaurante</translation>
    </message>
    <message>
        <source>Waiter&apos;s mistake</source>
        <translation>Error del empleado</translation>
    </message>
    <message>
        <source>Cash shift closed</source>
        <translation>Turno de caja cerrado</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>max.</source>
        <translation>max.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>Overpaid:</source>
        <translation>Pagado de más:</translation>
    </message>
    <message>
        <source>Refund the surplus from the receipt history.</source>
        <translation>Devuelva el exceso desde el historial de recibos.</translation>
    </message>
    <message>
        <source>Only %1 of the discount can be taken off: a discount comes off the items, not off the service or delivery charge.</source>
        <translation>Solo se pueden descontar %1: un descuento se aplica a los productos, no al cargo por servicio ni al de envío.</translation>
    </message>
    <message>
        <source>The payment is recorded: %1 is still due</source>
        <translation>El pago está registrado: quedan %1 por pagar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentMethod</name>
    <message>
        <source>Payment method</source>
        <translation>Método de pago</translation>
    </message>
    <message>
        <source>Other payment methods</source>
        <translation>Otro método de pago</translation>
    </message>
    <message>
        <source>Order total</source>
        <translation>Total de la orden</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Efectivo</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Tarjeta</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentPrintDropdown</name>
    <message>
        <source>Print the receipt</source>
        <translation>Imprimir ticket</translation>
    </message>
    <message>
        <source>Print a detailed receipt</source>
        <translation>Imprimir ticket completo</translation>
    </message>
    <message>
        <source>Do not print the receipt</source>
        <translation>No imprimir ticket</translation>
    </message>
</context>
<context>
    <name>quelby::PaymentScreen</name>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambio</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quelby::PendingPaymentBlock</name>
    <message>
        <source>There is a pending amount in this order to be payed in order to confirm it.</source>
        <translation>Hay un monto pendiente por pagar en este pedido para poder confirmarlo.</translation>
    </message>
    <message>
        <source>Payed</source>
        <translation>Pagado</translation>
    </message>
    <message>
        <source>Pending amount</source>
        <translation>Monto pendiente</translation>
    </message>
</context>
<context>
    <name>quelby::PinCheckForm</name>
    <message>
        <source>Enter your PIN</source>
        <translation>Ingresa tu PIN</translation>
    </message>
    <message>
        <source>Invalid pin</source>
        <translation>Pin incorrecto</translation>
    </message>
</context>
<context>
    <name>quelby::PinSetForm</name>
    <message>
        <source>Create PIN</source>
        <translation>Crea tu PIN</translation>
    </message>
    <message>
        <source>Re-enter your PIN</source>
        <translation>Reingresa tu PIN</translation>
    </message>
    <message>
        <source>Pin codes do not match</source>
        <translation>Los códigos PIN no coinciden</translation>
    </message>
</context>
<context>
    <name>quelby::PrintButton</name>
    <message>
        <source>Send to kitchen</source>
        <translation>Enviar a cocina</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Ticket</translation>
    </message>
</context>
<context>
    <name>quelby::PrintQueue</name>
    <message>
        <source>The kitchen ticket may or may not have printed. Check with the kitchen: its lines are offered again in &quot;Send to kitchen&quot;.</source>
        <translation>Puede que el ticket de cocina se haya impreso o no. Compruébalo con la cocina: sus artículos se ofrecen de nuevo en &quot;Enviar a cocina&quot;.</translation>
    </message>
    <message>
        <source>No printer found</source>
        <translation>No se ha encontrado ninguna impresora</translation>
    </message>
    <message>
        <source>Unable to connect printer</source>
        <translation>No se ha podido conectar con la impresora</translation>
    </message>
    <message>
        <source>Unable to print</source>
        <translation>No ha sido posible imprimir</translation>
    </message>
    <message>
        <source>Printing canceled</source>
        <translation>Impresión cancelada</translation>
    </message>
    <message>
        <source>The printer did not confirm the document; it may have printed. Check the printer before printing again</source>
        <translation>La impresora no ha confirmado el documento; puede que se haya impreso. Compruebe la impresora antes de volver a imprimir</translation>
    </message>
    <message>
        <source>Unable to get TBAI, the receipt will be printed without it</source>
        <translation>No se ha podido conectar con TBAI, el recibo sera impreso sin TBAI</translation>
    </message>
    <message>
        <source>An error occured while printing data</source>
        <translation>Ocurrió un error al imprimir</translation>
    </message>
    <message>
        <source>Order #</source>
        <translation>Pedido #</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Imprimiendo</translation>
    </message>
</context>
<context>
    <name>quelby::PrintQueueControl</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Send again</source>
        <translation>Enviar de nuevo</translation>
    </message>
</context>
<context>
    <name>quelby::PromotionForm</name>
    <message>
        <source>No promotions available</source>
        <translation>No hay promociones disponibles</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Promotions</source>
        <translation>Promociones</translation>
    </message>
    <message>
        <source>Available bonuses count</source>
        <translation>Cuenta de bonos disponibles</translation>
    </message>
</context>
<context>
    <name>quelby::PromotionScreen</name>
    <message>
        <source>Promotions and bonuses</source>
        <translation>Promociones y bonos</translation>
    </message>
</context>
<context>
    <name>quelby::QueueApiScreen</name>
    <message>
        <source>Wait list</source>
        <translation>Lista de espera</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Guests</source>
        <translation>Invitados</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Esperando</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estatus</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>The queue is empty</source>
        <translation>La cola está vacía</translation>
    </message>
    <message>
        <source>Add to queue</source>
        <translation>Añadir a la cola</translation>
    </message>
</context>
<context>
    <name>quelby::QueueBarButton</name>
    <message>
        <source>Wait list</source>
        <translation>Lista de espera</translation>
    </message>
</context>
<context>
    <name>quelby::QueueCancel</name>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>quelby::QueueForm</name>
    <message>
        <source>New in queue</source>
        <translation>Nuevo en cola</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Información inválida</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nombre del cliente</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Cantidad de clientes</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Formulario inválido</translation>
    </message>
    <message>
        <source>The server did not confirm the save, but the guest is on the waiting list</source>
        <translation>El servidor no confirmó el guardado, pero el cliente está en la lista de espera</translation>
    </message>
    <message>
        <source>The server did not confirm the save and the guest is not on the waiting list: save again</source>
        <translation>El servidor no confirmó el guardado y el cliente no está en la lista de espera: guarda de nuevo</translation>
    </message>
    <message>
        <source>The server did not confirm the save and the list could not be read: the guest may be on it. Check the list before adding again</source>
        <translation>El servidor no confirmó el guardado y no se pudo leer la lista: puede que el cliente ya esté en ella. Revisa la lista antes de volver a agregarlo</translation>
    </message>
</context>
<context>
    <name>quelby::QueueInvitation</name>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Choose a table</source>
        <translation>Selecciona una mesa</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invitación</translation>
    </message>
</context>
<context>
    <name>quelby::QueueListItem</name>
    <message>
        <source>people</source>
        <translation>personas</translation>
    </message>
</context>
<context>
    <name>quelby::QueueStatusBox</name>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>Notified</source>
        <translation>Notificado</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Invited</source>
        <translation>Invitado</translation>
    </message>
    <message>
        <source>Seated</source>
        <translation>Sentado</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Cerrado</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationDatepicker</name>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationDetails</name>
    <message>
        <source>No data found</source>
        <translation>No se ha encontrado información</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Hora y fecha</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Cantidad de clientes</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nombre del cliente</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Cancel booking</source>
        <translation>Cancelar reserva</translation>
    </message>
    <message>
        <source>Not arrived</source>
        <translation>No han llegado</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Guests arrived</source>
        <translation>Han llegado</translation>
    </message>
    <message>
        <source>Reservation details</source>
        <translation>Detalles de la reserva</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationForm</name>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>The field is invalid</source>
        <translation>Información inválida</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Hora y fecha</translation>
    </message>
    <message>
        <source>Guest count</source>
        <translation>Cantidad de clientes</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Several tables</source>
        <translation>Varias mesas</translation>
    </message>
    <message>
        <source>Guest name</source>
        <translation>Nombre del cliente</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save and choose table</source>
        <translation>Guardar y elegir mesa</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Choose table</source>
        <translation>Elegir mesa</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Reserve</source>
        <translation>Reservar</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Formulario inválido</translation>
    </message>
    <message>
        <source>Reservation saved!</source>
        <translation>¡Reserva guardada!</translation>
    </message>
    <message>
        <source>Add new reservation</source>
        <translation>Añadir nueva reserva</translation>
    </message>
    <message>
        <source>Edit reservation</source>
        <translation>Editar reserva</translation>
    </message>
    <message>
        <source>This time has already passed</source>
        <translation>Esta hora ya ha pasado</translation>
    </message>
    <message>
        <source>The restaurant is closed at this time</source>
        <translation>El restaurante está cerrado a esta hora</translation>
    </message>
    <message>
        <source>Choose a duration</source>
        <translation>Elige una duración</translation>
    </message>
    <message>
        <source>The restaurant is not open for the whole reservation</source>
        <translation>El restaurante no está abierto durante toda la reserva</translation>
    </message>
</context>
<context>
    <name>quelby::Reservations</name>
    <message>
        <source>New reservation</source>
        <translation>Nueva reserva</translation>
    </message>
    <message>
        <source>Diagram</source>
        <translation>Diagrama</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Reservation</source>
        <translation>Reserva</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationsChart</name>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
</context>
<context>
    <name>quelby::ReservationsList</name>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Mesa</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Guests</source>
        <translation>Invitados</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
</context>
<context>
    <name>quelby::RestoreButton</name>
    <message>
        <source>Having trouble logging in?</source>
        <translation>¿Tienes problemas para iniciar sesión? </translation>
    </message>
    <message>
        <source>Restore your password</source>
        <translation>Recupera tu contraseña</translation>
    </message>
</context>
<context>
    <name>quelby::RestoreScreen</name>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Password reset</source>
        <translation>Reestablecer contraseña</translation>
    </message>
    <message>
        <source>Enter your email</source>
        <translation>Ingresa tu correo electrónico</translation>
    </message>
    <message>
        <source>Password reset instructions have been sent to your email address</source>
        <translation>Las instrucciones para restablecer tu contraseña se han enviado a tu email</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Ingresar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsBar</name>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsDojo</name>
    <message>
        <source>Select terminal</source>
        <translation>Seleccionar terminal</translation>
    </message>
    <message>
        <source>Unable to load terminal list</source>
        <translation>No se puede cargar la lista de terminales</translation>
    </message>
    <message>
        <source>Dojo terminal list is empty</source>
        <translation>La lista de terminales de Dojo está vacía</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>Seleccionar</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinter</name>
    <message>
        <source>Paper size</source>
        <translation>Tamaño de papel</translation>
    </message>
    <message>
        <source>Printer type</source>
        <translation>Tipo de impresora</translation>
    </message>
    <message>
        <source>Printer port</source>
        <translation>Puerto de la impresora</translation>
    </message>
    <message>
        <source>Incorrect port</source>
        <translation>Puerto incorrecto</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Impresora principal</translation>
    </message>
    <message>
        <source>Kitchen printer</source>
        <translation>Impresora cocina</translation>
    </message>
    <message>
        <source>Open cash drawer when paying in cash</source>
        <translation>Abrir el cajón de dinero al pagar en efectivo</translation>
    </message>
    <message>
        <source>Bluetooth</source>
        <translation>Bluetooth</translation>
    </message>
    <message>
        <source>Device manager</source>
        <translation>Administrador de dispositivos</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Printer utility</source>
        <translation>Utilidad de impresión</translation>
    </message>
    <message>
        <source>Search network</source>
        <translation>Buscar en la red</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>En línea</translation>
    </message>
    <message>
        <source>Local IP</source>
        <translation>IP local</translation>
    </message>
    <message>
        <source>Found: %1 device(s)</source>
        <translation>Dispositivos: %1</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete the printer?</source>
        <translation>¿Estás seguro de que deseas eliminar la impresora?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinterScreen</name>
    <message>
        <source>Printer/s</source>
        <translation>Impresora(s)</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinterTest</name>
    <message>
        <source>Printing</source>
        <translation>Imprimiendo</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsPrinters</name>
    <message>
        <source>Printer/s</source>
        <translation>Impresora(s)</translation>
    </message>
    <message>
        <source>Kitchen printer</source>
        <translation>Impresora cocina</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Impresora principal</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsScanner</name>
    <message>
        <source>Buffer Duration</source>
        <translation>Duración del búfer</translation>
    </message>
    <message>
        <source>Barcode scanner</source>
        <translation>Escáner de código de barras</translation>
    </message>
    <message>
        <source>Use keyDown event</source>
        <translation>Usar evento keyDown</translation>
    </message>
    <message>
        <source>Use timer</source>
        <translation>Usar temporizador</translation>
    </message>
</context>
<context>
    <name>quelby::SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
</context>
<context>
    <name>quelby::ShiftStatus</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
</context>
<context>
    <name>quelby::SplitHeader</name>
    <message>
        <source>Cart</source>
        <translation>Carrito</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>Dividir</translation>
    </message>
</context>
<context>
    <name>quelby::SplitItem</name>
    <message>
        <source>Paid</source>
        <translation>Pagado</translation>
    </message>
</context>
<context>
    <name>quelby::SplitTexts</name>
    <message>
        <source>Please assign all the items to the bills</source>
        <translation>Por favor asigne todos los artículos a la cuenta</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>No se ha encontrado el artículo, intenta otra vez</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Ha ocurrido un error, intentar otra vez</translation>
    </message>
    <message>
        <source>Bill #</source>
        <translation>Cuenta #</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Sin asignar</translation>
    </message>
    <message>
        <source>A bill of this order was paid meanwhile: nothing was split</source>
        <translation>Se ha pagado una cuenta de este pedido mientras tanto: no se ha dividido nada</translation>
    </message>
</context>
<context>
    <name>quelby::StartLogo</name>
    <message>
        <source>Time to open</source>
        <translation>¿Hora de abrir?</translation>
    </message>
</context>
<context>
    <name>quelby::StartScreen</name>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>Welcome to Quelby, your assistant to increase your sales in your restaurant and the satisfaction of your customers</source>
        <translation>Bienvenido de nuevo a Quelby</translation>
    </message>
    <message>
        <source>Time to open</source>
        <translation>¡Hora de abrir!</translation>
    </message>
</context>
<context>
    <name>quelby::StatusCard</name>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>En progreso</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
</context>
<context>
    <name>quelby::SyncProcess</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Intenta de nuevo</translation>
    </message>
</context>
<context>
    <name>quelby::SyncStatusBox</name>
    <message>
        <source>Sync status</source>
        <translation>Estados</translation>
    </message>
    <message>
        <source>Offline mode. Sales will be synced when your&apos;re connected to the Internet again</source>
        <translation>Modo sin conexión. Las ventas serán sincronizadas cuando te vuelvas a conectar a un red nuevamente</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Estamos teniendo problemas técnicos, por favor inténtalo más tarde.</translation>
    </message>
    <message>
        <source>Your data has been synced</source>
        <translation>Datos actualizados</translation>
    </message>
    <message>
        <source> a few seconds ago</source>
        <translation> hace unos segundos</translation>
    </message>
    <message>
        <source>Sync settings</source>
        <translation>Sincronizar configuración</translation>
    </message>
    <message>
        <source>Changed on two tills, both kept:</source>
        <translation>Cambiado en dos cajas, se conservan ambos:</translation>
    </message>
    <message>
        <source>Order %1: %2</source>
        <translation>Pedido %1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>Visto</translation>
    </message>
</context>
<context>
    <name>quelby::TabReceipt</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Precio</translation>
    </message>
    <message>
        <source>Subtotal</source>
        <translation>Subtotal</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Add guest</source>
        <translation>Añadir invitado</translation>
    </message>
    <message>
        <source>Guest #</source>
        <translation>Invitado #</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete order item?</source>
        <translation>¿Eliminar este producto?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Si</translation>
    </message>
</context>
<context>
    <name>quelby::TableAppBar</name>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
</context>
<context>
    <name>quelby::TableMenu</name>
    <message>
        <source>Number of guests</source>
        <translation>Número de comensales</translation>
    </message>
    <message>
        <source>New reservation</source>
        <translation>Nueva reserva</translation>
    </message>
</context>
<context>
    <name>quelby::TablesApiScreen</name>
    <message>
        <source>On foot or by bike</source>
        <translation>A pie o en bicicleta</translation>
    </message>
    <message>
        <source>By motorbike</source>
        <translation>En moto</translation>
    </message>
    <message>
        <source>By car</source>
        <translation>En coche</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Externo</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Sin selección</translation>
    </message>
    <message>
        <source>Do not print the receipt</source>
        <translation>No imprimir ticket</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Delivery</source>
        <translation>Entrega a domicilio</translation>
    </message>
    <message>
        <source>Pick-up</source>
        <translation>Recoger en tienda</translation>
    </message>
    <message>
        <source>Delivery info:</source>
        <translation>Información de entrega:</translation>
    </message>
    <message>
        <source>Pick-up info:</source>
        <translation>Información para recoger:</translation>
    </message>
    <message>
        <source>Do you want to cancel this order and refund payment?</source>
        <translation>¿Quieres cancelar este pedido y reembolsar el pago?</translation>
    </message>
</context>
<context>
    <name>quelby::TablesScreen</name>
    <message>
        <source>An error occured while recieving data</source>
        <translation>Ha ocurrió un error al recibir la información</translation>
    </message>
    <message>
        <source>Choose a table</source>
        <translation>Selecciona una mesa</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
</context>
<context>
    <name>quelby::TakeoutDetails</name>
    <message>
        <source>Pick-up details</source>
        <translation>Información de recogida</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Estandar</translation>
    </message>
    <message>
        <source>Pick-up time</source>
        <translation>Hora para recoger</translation>
    </message>
</context>
<context>
    <name>quelby::TimeExtLine</name>
    <message>
        <source>Time at the table</source>
        <translation>Tiempo en Mesa</translation>
    </message>
</context>
<context>
    <name>quelby::TransactionForm</name>
    <message>
        <source>Fill in the field</source>
        <translation>El campo no puede estar vacío</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Categoría</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Income</source>
        <translation>Ingreso</translation>
    </message>
    <message>
        <source>Expense</source>
        <translation>Gasto</translation>
    </message>
    <message>
        <source>Safe drop</source>
        <translation>Corte de caja</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atras</translation>
    </message>
    <message>
        <source>There is no open cash shift. Open one before recording cash.</source>
        <translation>No hay ningún turno de caja abierto. Abre uno antes de registrar efectivo.</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>Seleccionar</translation>
    </message>
    <message>
        <source>The form is invalid</source>
        <translation>Formulario inválido</translation>
    </message>
    <message>
        <source>Transaction saved!</source>
        <translation>Transacción guardada.</translation>
    </message>
    <message>
        <source>The cash shift was closed before the movement was saved. Nothing was saved.</source>
        <translation>El turno de caja se cerró antes de guardar el movimiento. No se ha guardado nada.</translation>
    </message>
</context>
<context>
    <name>quelby::TransactionScreen</name>
    <message>
        <source>Add transaction</source>
        <translation>Agregar transacción</translation>
    </message>
</context>
<context>
    <name>quelby::UserBox</name>
    <message>
        <source>User</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>quelby::UserDrawer</name>
    <message>
        <source>Menu</source>
        <translation>Menú</translation>
    </message>
    <message>
        <source>Orders history</source>
        <translation>Historial de pedidos</translation>
    </message>
</context>
<context>
    <name>quelby::UserDropdown</name>
    <message>
        <source>Select user</source>
        <translation>Seleccionar usuario</translation>
    </message>
</context>
<context>
    <name>quelby::UserForm</name>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Intenta de nuevo</translation>
    </message>
    <message>
        <source>Select user</source>
        <translation>Seleccionar usuario</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftAddForm</name>
    <message>
        <source>Opening time</source>
        <translation>Hora de apertura</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftAddScreen</name>
    <message>
        <source>Start shift</source>
        <translation>Empezar turno</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftCloseForm</name>
    <message>
        <source>Closing time</source>
        <translation>Hora de cierre</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminar</translation>
    </message>
    <message>
        <source>You have no open shift to finish.</source>
        <translation>No tienes ningún turno abierto que terminar.</translation>
    </message>
    <message>
        <source>Several open shifts match yours; nothing was finished.</source>
        <translation>Varios turnos abiertos coinciden con el tuyo; no se ha terminado ninguno.</translation>
    </message>
</context>
<context>
    <name>quelby::UserShiftCloseScreen</name>
    <message>
        <source>Finish shift</source>
        <translation>Terminar turno</translation>
    </message>
</context>
<context>
    <name>quelby::VersionCheck</name>
    <message>
        <source>Problem with internet connection...</source>
        <translation>Parece que hay un problema con la conexión a internet...</translation>
    </message>
    <message>
        <source>Sorry, we have technical problems right now. Please come back a bit later.</source>
        <translation>Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos.</translation>
    </message>
    <message>
        <source>Please update the app to a newer version, this version is no longer supported</source>
        <translation>Por favor actualiza la aplicación, esta versión ya no está soportada</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Intentar de nuevo</translation>
    </message>
    <message>
        <source>Try again or</source>
        <translation>Intenta de nuevo</translation>
    </message>
    <message>
        <source>Continue offline</source>
        <translation>Continuar sin conexión</translation>
    </message>
</context>
<context>
    <name>quelby::WaitingTime</name>
    <message>
        <source>min(s)</source>
        <translation>mins</translation>
    </message>
</context>
</TS>
